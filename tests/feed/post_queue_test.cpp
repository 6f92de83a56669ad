#include "mainwindow/feed/post_queue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "messages/window_messages.h"

namespace feed {
namespace {

struct TestPost {
  int64_t code = 0;
  char name = '?';
  int id = 0;
};

// One letter per code: A/a appended city/search notice, P placed city notice, R city reset,
// L login result, C connection lost.
int64_t CodeOfLetter(char letter) {
  switch (letter) {
    case 'A':
      return messages::kAppendCityNotice;
    case 'a':
      return messages::kAppendSearchNotice;
    case 'P':
      return messages::kPlaceCityNotice;
    case 'R':
      return messages::kResetCityFeed;
    case 'L':
      return messages::kLoginResult;
    default:
      return messages::kConnectionLost;
  }
}

// Runs a script ("A1 A2 . L3": push, push, take one, push; the rest is taken at the end) and
// writes what the window receives, a gone count before its post as "+n".
std::string Received(const std::string& script, PostQueueLimits limits) {
  BoundedPostQueue<TestPost> queue(limits);
  std::ostringstream taken;
  auto take = [&] {
    auto waiting = queue.Take();
    if (!waiting) return false;
    if (taken.tellp() > 0) taken << ' ';
    if (waiting->gone_before > 0) taken << '+' << waiting->gone_before;
    taken << waiting->post.name << waiting->post.id;
    return true;
  };
  std::istringstream words(script);
  for (std::string word; words >> word;) {
    if (word == ".") {
      take();
    } else {
      queue.Push({CodeOfLetter(word[0]), word[0], std::stoi(word.substr(1))});
    }
  }
  while (take()) {
  }
  return taken.str();
}

TEST(PostQueueTest, KeepsItsBoundsAndCountsWhatItDrops) {
  struct Case {
    const char* what;
    const char* script;
    const char* received;
  };
  const Case cases[] = {
      {"within the bounds everything arrives in order", "A1 a2 P3 L4 C5", "A1 a2 P3 L4 C5"},
      {"past the bound the oldest notices go, counted before the next of their feed", "A1 A2 A3 A4 A5",
       "+2A3 A4 A5"},
      {"the bound is per feed", "A1 a2 A3 a4 A5 A6", "a2 +1A3 a4 A5 A6"},
      {"a dropped page notice is not counted", "P1 A2 A3 A4", "A2 A3 A4"},
      {"a reset removes its feed's earlier posts and their gone count", "A1 A2 A3 A4 a5 R6 A7", "a5 R6 A7"},
      {"a gone count after a reset stays behind it", "R1 A2 A3 A4 A5", "R1 +1A3 A4 A5"},
      {"taking makes room again", "A1 A2 A3 . A4", "A1 A2 A3 A4"},
      {"other codes: the newest past their bound are dropped", "L1 L2 L3 C4 C5 C6", "L1 L2 C4 C5"},
      {"other codes: taking makes room again", "L1 L2 . L3 L4", "L1 L2 L3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Received(c.script, {3, 2}), c.received) << c.what;
  }
  EXPECT_EQ(Received("A1 A2 L3 L4", {0, 0}), "+1A2 L3") << "a limit below one counts as one";
}

// A flood far past the bound: the queue never holds more than its bound, and the gone counts and
// the notices that arrive add up to every notice pushed.
TEST(PostQueueTest, AFloodStaysBoundedAndEveryNoticeIsAccountedFor) {
  constexpr int kPushed = 100'000;
  constexpr std::size_t kBound = 1'000;
  BoundedPostQueue<TestPost> queue({kBound, 2});
  std::size_t largest = 0;
  int64_t received = 0;
  int64_t gone = 0;
  auto take = [&] {
    auto waiting = queue.Take();
    if (!waiting) return false;
    gone += waiting->gone_before;
    ++received;
    return true;
  };
  for (int i = 0; i < kPushed; ++i) {
    queue.Push({messages::kAppendCityNotice, 'A', i});
    largest = std::max(largest, queue.Size());
    if (i % 7 == 0) take();  // a window far slower than the service
  }
  while (take()) {
  }
  EXPECT_EQ(largest, kBound);
  EXPECT_EQ(received + gone, kPushed);
  EXPECT_GT(gone, 0);
}

}  // namespace
}  // namespace feed

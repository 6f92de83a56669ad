#pragma once
// The notice counters of the main window (city count, search count) and their labels.
// A count reply sets a counter on the dispatch thread and the user-interface thread reads it
// after the matching post, so the value is atomic.
#include <atomic>
#include <cstdint>
#include <string>

#include "mainwindow/feed/feed_kind.h"

namespace feed {

// The length a store is reset to for a count reply: a negative MsgCount counts as 0.
int32_t AnnouncedLength(int32_t msg_count);

class FeedCounter {
 public:
  // A count reply: the counter becomes MsgCount, 0 when negative. Returns the new value.
  int32_t SetFromCountReply(int32_t msg_count);
  // Live notices appended (one unless told). Returns the new value.
  int32_t AddLiveNotice(int64_t count = 1);
  int32_t Value() const { return value_.load(); }

 private:
  std::atomic<int32_t> value_{0};
};

// The markup of the counter label: "{f 微软雅黑 13}共%d条信息{/f}" for the city feed, with a space
// before 共 for the search results.
std::string CounterLabel(FeedKind feed, int32_t count);

}  // namespace feed

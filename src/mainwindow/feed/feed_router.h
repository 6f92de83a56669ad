#pragma once
// FeedRouter: what the main window does with the feed messages of the service, and the two notice
// counters. On the dispatch thread it turns a parsed message into what to post to the window (the
// code of window message 2024, a count, a record); on the user-interface thread it says what a
// posted code changes in which store and counts the live notices appended there.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mainwindow/feed/feed_counter.h"
#include "mainwindow/feed/feed_kind.h"
#include "mainwindow/feed/message_element.h"

namespace sotp {
class CPPSotp2;
}

namespace feed {

// How a posted feed message changes its store.
enum class FeedChange {
  kPlace,   // a notice of a page lands at the slot of its LineNum
  kAppend,  // a live notice becomes the newest row, and the counter grows by one
  kReset,   // a count reply: the store is reset to the count
};

struct FeedUpdate {
  FeedKind feed;
  FeedChange change;
  bool operator==(const FeedUpdate&) const = default;
};

// What the dispatch thread posts for a feed message: code, second argument (the count of a count
// reply, else 0) and the record of a notice (null for a count reply).
struct FeedPost {
  int64_t code = 0;
  int64_t arg = 0;
  std::unique_ptr<CMessageElementUI> record;
};

// The code of window message 2024 that carries an update, and back; nothing for codes that are
// not feed updates.
int64_t CodeOf(FeedUpdate update);
std::optional<FeedUpdate> UpdateOfCode(int64_t code);

class FeedRouter {
 public:
  // Dispatch thread. A notice becomes its record; a count reply carries its count (0 when
  // negative) and changes no counter. Nothing for other messages, and for a live search hit
  // while the search results show the user's own notices.
  std::optional<FeedPost> Route(const sotp::CPPSotp2& message, bool own_notices_shown);

  // User-interface thread, where the store changes too, so that counter and rows agree.
  // A count reply's reset applied to the store: the counter becomes its count. Returns it.
  int32_t ApplyCountReply(FeedKind feed, int32_t announced);
  // Live notices were appended to the store (one unless told), or counted as gone on the way
  // there (post_queue.h). Returns the new count.
  int32_t CountAppended(FeedKind feed, int64_t count = 1);

  int32_t Count(FeedKind feed) const;
  // The markup of the store's counter label with its current count.
  std::string Label(FeedKind feed) const;

 private:
  FeedCounter& CounterOf(FeedKind feed);
  const FeedCounter& CounterOf(FeedKind feed) const;

  FeedCounter city_;
  FeedCounter search_;
};

}  // namespace feed

#pragma once
// BoundedPostQueue: what the service client's dispatch thread hands to the main window, held until
// the window's thread takes it, with bounds a flooding service cannot pass. The window's thread
// may fall far behind a service that pushes faster than rows can be drawn; without a bound every
// pushed notice would wait in memory.
//
// The rule, per post code:
// - A reset of a feed (count reply) makes every earlier post of that feed moot: they are removed.
// - Notices of a feed (placed and appended) wait up to `records_per_feed`. Past it the oldest
//   waiting one is dropped; an appended one is counted as gone and the count travels with the next
//   waiting notice of that feed, so the window can count it (the counter stays true) and drop the
//   rows older than it, as the live row cap would have done.
// - Any other code waits up to `posts_per_code` posts; further ones are dropped.
// A limit below 1 counts as 1. Not thread-safe: the owner holds its own lock.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include "mainwindow/feed/feed_limits.h"
#include "mainwindow/feed/feed_router.h"

namespace feed {

struct PostQueueLimits {
  std::size_t records_per_feed = static_cast<std::size_t>(kMaxLiveRowsPerList);
  std::size_t posts_per_code = kMaxWaitingPostsPerCode;
};

// `Post` is movable and has `int64_t code` (a code of window message 2024).
template <class Post>
class BoundedPostQueue {
 public:
  struct Waiting {
    // Appended notices of this post's feed that were dropped before it; applied before it.
    int64_t gone_before = 0;
    Post post;
  };

  explicit BoundedPostQueue(PostQueueLimits limits = {}) : limits_(limits) {}

  // Queues the post, or drops it (and returns false) under the rule above.
  bool Push(Post post) {
    const std::optional<FeedUpdate> update = UpdateOfCode(post.code);
    if (!update) return PushOther(std::move(post));
    const int feed = Index(update->feed);
    if (update->change == FeedChange::kReset) {
      std::erase_if(waiting_, [&](const Waiting& w) { return FeedOf(w) == feed; });
      records_[feed] = 0;
      waiting_.push_back({0, std::move(post)});
      return true;
    }
    int64_t carried = 0;
    if (records_[feed] >= std::max<std::size_t>(limits_.records_per_feed, 1))
      carried = DropOldestRecord(feed);
    ++records_[feed];
    waiting_.push_back({carried, std::move(post)});
    return true;
  }

  // The oldest waiting post, if any.
  std::optional<Waiting> Take() {
    if (waiting_.empty()) return std::nullopt;
    Waiting first = std::move(waiting_.front());
    waiting_.pop_front();
    const int feed = FeedOf(first);
    if (feed >= 0 && !IsReset(first)) {
      --records_[feed];
    } else if (feed < 0) {
      if (auto found = others_.find(first.post.code); found != others_.end() && --found->second == 0)
        others_.erase(found);
    }
    return first;
  }

  std::size_t Size() const { return waiting_.size(); }
  bool Empty() const { return waiting_.empty(); }

 private:
  static int Index(FeedKind feed) { return feed == FeedKind::kCity ? 0 : 1; }
  // The feed of a waiting post, -1 for other codes.
  static int FeedOf(const Waiting& w) {
    const std::optional<FeedUpdate> update = UpdateOfCode(w.post.code);
    return update ? Index(update->feed) : -1;
  }
  static bool IsReset(const Waiting& w) {
    const std::optional<FeedUpdate> update = UpdateOfCode(w.post.code);
    return update && update->change == FeedChange::kReset;
  }

  bool PushOther(Post post) {
    std::size_t& count = others_[post.code];
    if (count >= std::max<std::size_t>(limits_.posts_per_code, 1)) return false;
    ++count;
    waiting_.push_back({0, std::move(post)});
    return true;
  }

  // Drops the oldest waiting notice of the feed; returns the gone count the next notice of that
  // feed (or the post being pushed, when there is none) takes over.
  int64_t DropOldestRecord(int feed) {
    auto oldest = waiting_.begin();
    while (oldest != waiting_.end() && (FeedOf(*oldest) != feed || IsReset(*oldest))) ++oldest;
    if (oldest == waiting_.end()) return 0;
    const std::optional<FeedUpdate> update = UpdateOfCode(oldest->post.code);
    int64_t carried = oldest->gone_before + (update->change == FeedChange::kAppend ? 1 : 0);
    auto next = waiting_.erase(oldest);
    --records_[feed];
    for (; next != waiting_.end(); ++next) {
      if (FeedOf(*next) == feed) {
        next->gone_before += carried;
        return 0;
      }
    }
    return carried;
  }

  PostQueueLimits limits_;
  std::deque<Waiting> waiting_;
  std::size_t records_[2] = {0, 0};
  std::map<int64_t, std::size_t> others_;
};

}  // namespace feed

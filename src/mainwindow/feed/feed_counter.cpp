#include "mainwindow/feed/feed_counter.h"

#include <algorithm>

namespace feed {

int32_t AnnouncedLength(int32_t msg_count) {
  return std::max<int32_t>(msg_count, 0);
}

int32_t FeedCounter::SetFromCountReply(int32_t msg_count) {
  int32_t value = AnnouncedLength(msg_count);
  value_.store(value);
  return value;
}

int32_t FeedCounter::AddLiveNotice(int64_t count) {
  // Atomic addition wraps like the 32-bit counter it replaces; no signed overflow here either.
  const auto step = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(count)));
  return static_cast<int32_t>(static_cast<uint32_t>(value_.fetch_add(step)) + static_cast<uint32_t>(step));
}

std::string CounterLabel(FeedKind feed, int32_t count) {
  const char* lead = feed == FeedKind::kCity ? "{f 微软雅黑 13}共" : "{f 微软雅黑 13} 共";
  return lead + std::to_string(count) + "条信息{/f}";
}

}  // namespace feed

#include "mainwindow/feed/live_row_cap.h"

#include <algorithm>

namespace feed {

int32_t FirstKeptSlot(int32_t first_slot, int32_t announced, int32_t slot_count, int32_t cap) {
  const int64_t kept_cap = std::max<int32_t>(cap, 1);
  // 64-bit: no combination of indices can overflow the difference.
  const int64_t live = int64_t{slot_count} - std::max(first_slot, announced);
  if (live <= kept_cap) return first_slot;
  return static_cast<int32_t>(int64_t{slot_count} - kept_cap);
}

}  // namespace feed

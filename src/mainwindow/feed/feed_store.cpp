/*
 * Keeps the rows of one message list in a map keyed by slot index, so only filled slots cost
 * memory, and converts between slots, display rows and page numbers. Reset sets the announced
 * length, Place fills announced slots from page replies, and Append and AppendGone grow the store
 * past them, while the live row cap moves first_slot_ up through DropBelow. Discarded rows reach
 * the deleter in batches, and each change made by Reset, Place, Append or AppendGone sets
 * repaint_, which TakeRepaintRequest reports once.
 */
#include "mainwindow/feed/feed_store.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "mainwindow/feed/live_row_cap.h"
#include "mainwindow/feed/scroll_rules.h"

namespace feed {

FeedStore::FeedStore(void* owner, std::unique_ptr<RowDeleter> deleter, int32_t live_row_cap)
    : owner_(owner), deleter_(std::move(deleter)), live_row_cap_(live_row_cap) {}

FeedStore::~FeedStore() = default;

void FeedStore::Reset(int32_t announced) {
  // The view is rewound only while the scroll bar is shown; scroll_range is left for the next
  // layout to set.
  if (view_.scroll_bar_visible) {
    view_.first_displayed_row = 0;
    view_.scroll_position = 0;
  }
  view_.automatic_scrolling = true;
  if (!rows_.empty()) {
    // The rows leave the map as one vector so the deleter can free them off the painting path;
    // without a deleter, `old` goes out of scope here and destroys them at once.
    RowSlots old;
    old.reserve(rows_.size());
    for (auto& entry : rows_) old.push_back(std::move(entry.second));
    rows_.clear();
    if (deleter_) deleter_->Enqueue(std::move(old));
  }
  // Example: Reset(-5) leaves 0 slots, and Reset(100) makes slots 0 to 99 with first_slot_ 0;
  // clearing requested_pages_ lets every page be asked for once more.
  announced_ = std::max<int32_t>(announced, 0);
  slot_count_ = announced_;
  first_slot_ = 0;
  requested_pages_.clear();
  repaint_ = true;
}

bool FeedStore::Place(std::unique_ptr<CMessageElementUI> record, int32_t line_num) {
  if (!record) return false;
  // 64-bit so that no LineNum the service sends can overflow the slot arithmetic.
  int64_t slot = int64_t{announced_} - line_num - 1;
  // Example with announced_ 100: LineNum 0 goes to slot 99 and LineNum 99 to slot 0, while LineNum
  // 100 gives slot -1 and is refused. Slots below first_slot_ were dropped by the cap, so a late
  // page for them is refused too.
  if (slot < first_slot_ || slot >= slot_count_) return false;
  // Adopt runs before the move, because `record` is null afterwards.
  Adopt(*record, static_cast<int32_t>(slot));
  rows_[static_cast<int32_t>(slot)] = std::move(record);
  repaint_ = true;
  return true;
}

void FeedStore::Append(std::unique_ptr<CMessageElementUI> record) {
  // At INT32_MAX slots the ++ below would overflow, so the record is dropped instead.
  if (!record || slot_count_ == std::numeric_limits<int32_t>::max()) return;
  const int32_t slot = slot_count_++;
  Adopt(*record, slot);
  rows_[slot] = std::move(record);
  // Example: a reader at first_displayed_row 5 sees the new row push every row down one display
  // row, so the view moves to 6 and keeps the same notices on screen.
  if (!view_.automatic_scrolling && view_.scroll_bar_visible) {
    ++view_.first_displayed_row;
    ++view_.scroll_range;
    ++view_.scroll_position;
  }
  // Example: with announced 100, cap 3 and slot_count_ 104 there are 4 live slots, so the first
  // kept slot becomes 101 and slots 0 to 100 go.
  const int32_t first = FirstKeptSlot(first_slot_, announced_, slot_count_, live_row_cap_);
  if (first > first_slot_) {
    DropBelow(first);
    // Dropping shrinks RowCount, so a view scrolled toward the oldest rows is pulled back within
    // the rows left.
    KeepWithinRows(view_, RowCount());
  }
  repaint_ = true;
}

void FeedStore::AppendGone(int64_t count) {
  if (count <= 0) return;
  // Saturates at the largest slot index, without overflowing on the way.
  const int64_t room = int64_t{std::numeric_limits<int32_t>::max()} - slot_count_;
  // Example: with slot_count_ at INT32_MAX - 2 and count 10, room is 2 and slot_count_ stops at
  // INT32_MAX. Every slot below the new end is then dropped, so RowCount becomes 0.
  const auto first = static_cast<int32_t>(slot_count_ + std::min(count, room));
  slot_count_ = first;
  DropBelow(first);
  KeepWithinRows(view_, RowCount());
  repaint_ = true;
}

void FeedStore::DropBelow(int32_t first) {
  RowSlots dropped;
  // The cheaper walk wins: dropping a million announced slots with 40 rows loaded scans 40 map
  // entries instead of probing a million slots.
  if (int64_t{first} - first_slot_ > static_cast<int64_t>(rows_.size())) {
    // A long run of mostly empty slots (the announced ones): look at the rows, not the slots.
    for (auto it = rows_.begin(); it != rows_.end();) {
      if (it->first < first) {
        dropped.push_back(std::move(it->second));
        it = rows_.erase(it);
      } else {
        ++it;
      }
    }
  } else {
    for (int32_t slot = first_slot_; slot < first; ++slot) {
      const auto found = rows_.find(slot);
      if (found == rows_.end()) continue;
      dropped.push_back(std::move(found->second));
      rows_.erase(found);
    }
  }
  // first_slot_ moves even when no row was found, so the dropped slots read as outside the store.
  first_slot_ = first;
  // One row at a time goes at once: the deletion thread is paced for resets, not for a flood.
  if (dropped.size() > 1 && deleter_) deleter_->Enqueue(std::move(dropped));
}

CMessageElementUI* FeedStore::RowAt(int32_t slot) const {
  if (!Holds(slot)) return nullptr;
  const auto found = rows_.find(slot);
  return found == rows_.end() ? nullptr : found->second.get();
}

CMessageElementUI* FeedStore::EnsureRow(int32_t slot) {
  if (!Holds(slot)) return nullptr;
  // operator[] inserts a null entry for an empty slot, and it is filled right below, so no null
  // row stays in the map.
  auto& row = rows_[slot];
  if (!row) {
    row = std::make_unique<CMessageElementUI>();
    Adopt(*row, slot);
  }
  return row.get();
}

int32_t FeedStore::PageOfSlot(int32_t slot) const {
  if (slot < first_slot_ || slot >= announced_) return 0;
  return (announced_ - slot - 1) / kPageLines + 1;
}

int32_t FeedStore::SlotOfDisplayRow(int32_t display_row) const {
  if (display_row < 0 || display_row >= RowCount()) return -1;
  // Example: with slot_count_ 104 and first_slot_ 101, display row 0 is slot 103 and display row 2
  // is slot 101.
  return SlotCount() - display_row - 1;
}

int32_t FeedStore::DisplayRowOfSlot(int32_t slot) const {
  if (!Holds(slot)) return -1;
  return SlotCount() - slot - 1;
}

bool FeedStore::MarkPageRequested(int32_t page) {
  // insert reports false for a page already in the set.
  return requested_pages_.insert(page).second;
}

bool FeedStore::TakeRepaintRequest() {
  // Two calls in a row give true, then false.
  return std::exchange(repaint_, false);
}

void FeedStore::Adopt(CMessageElementUI& row, int32_t slot) {
  row.SetOwner(owner_);
  row.SetPosition(slot);
}

}  // namespace feed

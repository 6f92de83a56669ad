#include "mainwindow/feed/feed_store.h"

#include <algorithm>
#include <utility>

namespace feed {

FeedStore::FeedStore(void* owner, std::unique_ptr<RowDeleter> deleter)
    : owner_(owner), deleter_(std::move(deleter)) {}

FeedStore::~FeedStore() = default;

void FeedStore::Reset(int32_t announced) {
  if (view_.scroll_bar_visible) {
    view_.first_displayed_row = 0;
    view_.scroll_position = 0;
  }
  view_.automatic_scrolling = true;
  if (deleter_ && !slots_.empty()) {
    deleter_->Enqueue(std::move(slots_));
  } else {
    slots_.clear();
  }
  announced_ = std::max<int32_t>(announced, 0);
  // A fresh array: the moved-from one may keep nothing worth reusing.
  slots_ = RowSlots(static_cast<size_t>(announced_));
  requested_pages_.clear();
  repaint_ = true;
}

bool FeedStore::Place(std::unique_ptr<CMessageElementUI> record, int32_t line_num) {
  if (!record) return false;
  // 64-bit so that no LineNum the service sends can overflow the slot arithmetic.
  int64_t slot = int64_t{announced_} - line_num - 1;
  if (slot < 0 || slot >= static_cast<int64_t>(slots_.size())) return false;
  Adopt(*record, static_cast<int32_t>(slot));
  slots_[static_cast<size_t>(slot)] = std::move(record);
  repaint_ = true;
  return true;
}

void FeedStore::Append(std::unique_ptr<CMessageElementUI> record) {
  if (!record) return;
  Adopt(*record, SlotCount());
  slots_.push_back(std::move(record));
  if (!view_.automatic_scrolling && view_.scroll_bar_visible) {
    ++view_.first_displayed_row;
    ++view_.scroll_range;
    ++view_.scroll_position;
  }
  repaint_ = true;
}

CMessageElementUI* FeedStore::RowAt(int32_t slot) const {
  if (slot < 0 || slot >= SlotCount()) return nullptr;
  return slots_[static_cast<size_t>(slot)].get();
}

CMessageElementUI* FeedStore::EnsureRow(int32_t slot) {
  if (slot < 0 || slot >= SlotCount()) return nullptr;
  auto& row = slots_[static_cast<size_t>(slot)];
  if (!row) {
    row = std::make_unique<CMessageElementUI>();
    Adopt(*row, slot);
  }
  return row.get();
}

int32_t FeedStore::PageOfSlot(int32_t slot) const {
  if (slot < 0 || slot >= announced_) return 0;
  return (announced_ - slot - 1) / kPageLines + 1;
}

int32_t FeedStore::SlotOfDisplayRow(int32_t display_row) const {
  if (display_row < 0 || display_row >= SlotCount()) return -1;
  return SlotCount() - display_row - 1;
}

int32_t FeedStore::DisplayRowOfSlot(int32_t slot) const {
  if (slot < 0 || slot >= SlotCount()) return -1;
  return SlotCount() - slot - 1;
}

bool FeedStore::MarkPageRequested(int32_t page) {
  return requested_pages_.insert(page).second;
}

bool FeedStore::TakeRepaintRequest() {
  return std::exchange(repaint_, false);
}

void FeedStore::Adopt(CMessageElementUI& row, int32_t slot) {
  row.SetOwner(owner_);
  row.SetPosition(slot);
}

}  // namespace feed

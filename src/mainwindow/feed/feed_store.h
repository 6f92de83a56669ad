#pragma once
// FeedStore: one feed store of the main window ("Master" city feed or "Search" results) and the
// view state its list reads. The service announces the length N first; slot j of the first N
// slots receives the notice with LineNum N - j - 1 when its page arrives, and live notices are
// appended after them, so index 0 is the oldest and the list shows the highest index first.
// Only slots that hold a row are kept: an empty slot costs nothing, so no length the service
// announces can cost memory of its own. Live notices past the cap drop the oldest slots
// (live_row_cap.h): slot indices stay as they were, the slots below FirstSlot() are gone and
// read as outside the store. All operations run on the user-interface thread.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mainwindow/feed/feed_limits.h"
#include "mainwindow/feed/message_element.h"
#include "mainwindow/feed/row_deleter.h"
#include "sotp/vocabulary.h"

namespace feed {

// What the list shows and how its scroll bar stands; rows and positions are counted in rows.
struct FeedView {
  int32_t first_displayed_row = 0;  // display row (0 = newest) at the top of the list
  int32_t scroll_range = 0;
  int32_t scroll_position = 0;
  bool scroll_bar_visible = false;
  bool automatic_scrolling = true;  // keep the newest notice at the top
  int32_t rows_painted = 0;         // rows drawn by the last paint
  bool more_rows_than_fit = false;  // the last paint stopped because the area was full
};

class FeedStore {
 public:
  static constexpr int32_t kPageLines = sotp::kPageSize;

  // `owner` is the list, set on every row the store takes. Rows discarded by a reset go to
  // `deleter`; without one they are destroyed at once. `live_row_cap` bounds the live notices kept.
  FeedStore(void* owner, std::unique_ptr<RowDeleter> deleter, int32_t live_row_cap = kMaxLiveRowsPerList);
  ~FeedStore();
  FeedStore(const FeedStore&) = delete;
  FeedStore& operator=(const FeedStore&) = delete;

  // Discards every row, makes `announced` empty slots (a negative length counts as 0), forgets
  // the pages asked for, scrolls to the newest row and turns automatic scrolling on.
  void Reset(int32_t announced);
  // Puts a page notice into slot N - line_num - 1, replacing what was there. A slot outside the
  // current slots (appended ones included) destroys the record instead; returns false then.
  bool Place(std::unique_ptr<CMessageElementUI> record, int32_t line_num);
  // Adds a live notice as the newest slot. With automatic scrolling off and the scroll bar shown,
  // the view moves down one row so that the rows being read stay in place. A store that already
  // has the most slots a 32-bit index reaches drops the record. Past the live row cap the oldest
  // slots go, and the view is kept within the rows left.
  void Append(std::unique_ptr<CMessageElementUI> record);

  // Live notices that never reached the store (dropped on the way under a flood): their slots are
  // added as gone, and so is every older slot, since the store keeps only its newest slots.
  void AppendGone(int64_t count);

  // Applies from the next append.
  void SetLiveRowCap(int32_t cap) { live_row_cap_ = cap; }

  int32_t Announced() const { return announced_; }
  // One past the newest slot: announced and appended slots, dropped ones included.
  int32_t SlotCount() const { return slot_count_; }
  // The oldest slot still in the store; those below it were dropped by the live row cap.
  int32_t FirstSlot() const { return first_slot_; }
  // The slots the list shows: SlotCount() - FirstSlot().
  int32_t RowCount() const { return slot_count_ - first_slot_; }
  // The row in the slot, or null for an empty slot or an index outside the store.
  CMessageElementUI* RowAt(int32_t slot) const;
  // The row in the slot; an empty slot first gets a placeholder row. Null outside the store.
  CMessageElementUI* EnsureRow(int32_t slot);

  // The page holding the slot's line, (N - slot - 1) / 30 + 1; 0 for a slot that is not one of
  // the N announced ones or one that was dropped.
  int32_t PageOfSlot(int32_t slot) const;
  // Display row 0 is the newest (highest) slot. -1 outside the store.
  int32_t SlotOfDisplayRow(int32_t display_row) const;
  int32_t DisplayRowOfSlot(int32_t slot) const;

  // Records that a page was asked for; true only the first time since the last reset.
  bool MarkPageRequested(int32_t page);

  FeedView& View() { return view_; }
  const FeedView& View() const { return view_; }
  // True when the store changed since the last call; the list repaints then.
  bool TakeRepaintRequest();

 private:
  void Adopt(CMessageElementUI& row, int32_t slot);
  bool Holds(int32_t slot) const { return slot >= first_slot_ && slot < slot_count_; }
  // Drops every slot below `first` and its row.
  void DropBelow(int32_t first);

  void* owner_;
  std::unique_ptr<RowDeleter> deleter_;
  std::unordered_map<int32_t, std::unique_ptr<CMessageElementUI>> rows_;  // by slot
  int32_t slot_count_ = 0;                                                // announced slots and appended ones
  int32_t first_slot_ = 0;
  int32_t live_row_cap_;
  int32_t announced_ = 0;
  std::unordered_set<int32_t> requested_pages_;
  FeedView view_;
  bool repaint_ = false;
};

}  // namespace feed

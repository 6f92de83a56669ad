/*
 * PaintPages gives the paint each row and notes the pages of the empty slots it fills;
 * PagesForPaint runs the same walk over a span of display rows.
 */
#include "mainwindow/feed/page_requests.h"

namespace feed {

CMessageElementUI* PaintPages::RowToPaint(int32_t display_row) {
  int32_t slot = store_.SlotOfDisplayRow(display_row);
  if (slot < 0) return nullptr;
  if (CMessageElementUI* row = store_.RowAt(slot)) return row;
  int32_t page = store_.PageOfSlot(slot);
  // Appended and dropped slots give page 0 and are never noted.
  if (page >= 2 && store_.MarkPageRequested(page)) pages_.push_back(page);
  return store_.EnsureRow(slot);
}

std::vector<int32_t> PagesForPaint(FeedStore& store, int32_t first_row, int32_t row_count) {
  PaintPages paint(store);
  for (int32_t i = 0; i < row_count; ++i) {
    if (!paint.RowToPaint(first_row + i)) break;
  }
  return paint.Pages();
}

}  // namespace feed

/*
 * Changes only a FeedView, and ScrollTo keeps first_displayed_row and scroll_position equal.
 * LayoutScrollBar ranges the bar from the rows the last paint drew, and KeepWithinRows trims the
 * range after rows are dropped.
 */
#include "mainwindow/feed/scroll_rules.h"

#include <algorithm>

namespace feed {

namespace {

void ScrollTo(FeedView& view, int32_t row) {
  view.first_displayed_row = row;
  view.scroll_position = row;
}

void HideScrollBar(FeedView& view) {
  view.scroll_bar_visible = false;
  view.scroll_range = 0;
  ScrollTo(view, 0);
}

// Page moves stay within the range; 64-bit so that large stores cannot overflow the sum.
void ScrollClamped(FeedView& view, int64_t row) {
  if (!view.scroll_bar_visible) return;
  // A negative range clamps to 0, so std::clamp never gets a high bound below its low one.
  ScrollTo(view, static_cast<int32_t>(std::clamp<int64_t>(row, 0, std::max(view.scroll_range, 0))));
}

}  // namespace

void LayoutScrollBar(FeedView& view, int32_t slots) {
  // Example: 50 slots with 20 rows painted give hidden_rows 30, so row 30 can be the top and the
  // last 20 rows stay in view.
  int32_t hidden_rows = slots - view.rows_painted;
  if (!view.scroll_bar_visible) {
    if (hidden_rows > 0) {
      view.scroll_bar_visible = true;
      view.scroll_range = hidden_rows;
      ScrollTo(view, 0);
    }
    return;
  }
  if (hidden_rows <= 0) {
    HideScrollBar(view);
    return;
  }
  view.scroll_range = hidden_rows;
  // The cut-off flag is consumed here, so it adds its extra row only once.
  if (view.first_displayed_row >= view.scroll_range && view.more_rows_than_fit) {
    view.more_rows_than_fit = false;
    ++view.scroll_range;
  }
}

void KeepWithinRows(FeedView& view, int32_t rows) {
  if (!view.scroll_bar_visible) return;
  // Example: 25 rows with 20 painted give last_top 5, and a view at row 12 moves to 5.
  const int32_t last_top = std::max(0, rows - std::max(view.rows_painted, 0));
  if (view.scroll_range > last_top) view.scroll_range = last_top;
  if (view.first_displayed_row > view.scroll_range) ScrollTo(view, view.scroll_range);
}

void LineUp(FeedView& view) {
  if (view.scroll_bar_visible && view.first_displayed_row - 1 >= 0)
    ScrollTo(view, view.first_displayed_row - 1);
}

void LineDown(FeedView& view) {
  if (view.scroll_bar_visible && view.first_displayed_row + 1 <= view.scroll_range) {
    ScrollTo(view, view.first_displayed_row + 1);
  }
}

void PageUp(FeedView& view) {
  ScrollClamped(view, int64_t{view.first_displayed_row} - view.rows_painted);
}

void PageDown(FeedView& view) {
  ScrollClamped(view, int64_t{view.first_displayed_row} + view.rows_painted);
}

void ScrollHome(FeedView& view) {
  if (view.scroll_bar_visible) ScrollTo(view, 0);
}

void ScrollEnd(FeedView& view) {
  if (view.scroll_bar_visible) ScrollTo(view, view.scroll_range);
}

void SetScrollPosition(FeedView& view, int32_t position) {
  if (view.scroll_bar_visible) ScrollTo(view, position);
}

bool SetAutomaticScrolling(FeedView& view, bool on) {
  // Turning it on rewinds to row 0 even with the scroll bar hidden or the setting already on.
  if (on) ScrollTo(view, 0);
  bool changed = view.automatic_scrolling != on;
  view.automatic_scrolling = on;
  return changed;
}

}  // namespace feed

#pragma once
// The scrolling of a message list, in whole rows: the scroll position is the first displayed row
// (0 = newest), so moving through a long store never measures rows outside the view.
// Pure state changes on FeedView; the list applies them to its scroll bar and repaints.
#include <cstdint>

#include "mainwindow/feed/feed_store.h"

namespace feed {

// After every paint and resize: shows, hides or re-ranges the scroll bar for `slots` slots and the
// rows the last paint drew. When the view has reached the end and the last row was cut off, the
// range grows by one so that the oldest notice can be scrolled fully into view.
void LayoutScrollBar(FeedView& view, int32_t slots);

// Rows were dropped and `rows` remain: the rows being read keep their place while they exist,
// else the view shows the oldest rows left. The next layout re-ranges the scroll bar.
void KeepWithinRows(FeedView& view, int32_t rows);

// Scroll operations; each acts only while the scroll bar is visible and keeps the first displayed
// row within 0 and the scroll range.
void LineUp(FeedView& view);
void LineDown(FeedView& view);
void PageUp(FeedView& view);    // by the rows painted last time
void PageDown(FeedView& view);  // by the rows painted last time
void ScrollHome(FeedView& view);
void ScrollEnd(FeedView& view);
// The scroll bar's thumb moved: the first displayed row follows it.
void SetScrollPosition(FeedView& view, int32_t position);

// Turning automatic scrolling on moves the view to the newest row. True when the setting changed
// (the list repaints then).
bool SetAutomaticScrolling(FeedView& view, bool on);

}  // namespace feed

/*
 * Tests the scroll rules of a feed view. FeedView holds the rows painted, whether the last one is
 * cut off, the bar's visibility and range, the scroll position and the first displayed row, and
 * free functions update it. LayoutScrollBar derives the bar from the total row count, the line,
 * page, home and end operations move within the range, KeepWithinRows clamps the view after rows
 * are dropped, and SetAutomaticScrolling returns the view to the newest row.
 */
#include "mainwindow/feed/scroll_rules.h"

#include <gtest/gtest.h>

namespace feed {
namespace {

// Sets only what a paint reports, so that LayoutScrollBar derives the rest from these two fields.
FeedView Painted(int32_t rows_painted, bool cut_off = false) {
  FeedView view;
  view.rows_painted = rows_painted;
  view.more_rows_than_fit = cut_off;
  return view;
}

TEST(ScrollRulesTest, ScrollBarFollowsTheRowsThatDoNotFit) {
  FeedView view = Painted(12, true);
  LayoutScrollBar(view, 100);
  EXPECT_TRUE(view.scroll_bar_visible);
  // The range is the total minus the rows painted: 100 - 12 = 88.
  EXPECT_EQ(view.scroll_range, 88);
  EXPECT_EQ(view.first_displayed_row, 0);

  // At the end, with the last row cut off, one more row of range shows the oldest notice whole.
  SetScrollPosition(view, 88);
  view.more_rows_than_fit = true;
  LayoutScrollBar(view, 100);
  // At position 88, equal to the range, the cut-off row adds one: 89, and the flag is cleared.
  EXPECT_EQ(view.scroll_range, 89);
  EXPECT_FALSE(view.more_rows_than_fit);
  EXPECT_EQ(view.first_displayed_row, 88);

  // Before the end nothing is added.
  SetScrollPosition(view, 50);
  view.more_rows_than_fit = true;
  LayoutScrollBar(view, 100);
  EXPECT_EQ(view.scroll_range, 88);
  EXPECT_TRUE(view.more_rows_than_fit);

  // Everything fits: the bar goes and the view returns to the top.
  view.rows_painted = 100;
  LayoutScrollBar(view, 100);
  EXPECT_FALSE(view.scroll_bar_visible);
  EXPECT_EQ(view.scroll_range, 0);
  EXPECT_EQ(view.first_displayed_row, 0);
  EXPECT_EQ(view.scroll_position, 0);

  FeedView small = Painted(5);
  LayoutScrollBar(small, 5);
  EXPECT_FALSE(small.scroll_bar_visible);
}

TEST(ScrollRulesTest, ScrollOperationsStayWithinTheRange) {
  FeedView view = Painted(12);
  // No LayoutScrollBar has run, so the bar is hidden and each call leaves the view at row 0.
  LineDown(view);
  PageDown(view);
  ScrollEnd(view);
  EXPECT_EQ(view.first_displayed_row, 0) << "no scroll bar, no scrolling";

  LayoutScrollBar(view, 100);  // range 88
  struct Step {
    void (*operation)(FeedView&);
    int32_t row;
  };
  // A page is rows_painted rows: PageDown from 1 goes to 13, and PageUp from 1 stops at 0.
  // LineDown and PageDown at 88 stay there, since the range is 88.
  const Step steps[] = {
      {LineUp, 0},    {LineDown, 1},  {PageDown, 13}, {PageUp, 1},    {PageUp, 0},     {ScrollEnd, 88},
      {LineDown, 88}, {PageDown, 88}, {LineUp, 87},   {PageDown, 88}, {ScrollHome, 0},
  };
  for (const Step& s : steps) {
    s.operation(view);
    EXPECT_EQ(view.first_displayed_row, s.row);
    EXPECT_EQ(view.scroll_position, s.row);
  }
}

TEST(ScrollRulesTest, DroppedRowsKeepTheViewWithinTheRowsLeft) {
  struct Case {
    const char* what;
    bool bar;
    int32_t painted, range, first, rows;
    int32_t range_after, first_after;
  };
  // If the first displayed row is past the new range, rows minus painted, it moves back to that
  // range: 50 - 10 = 40. With nothing painted yet the range is the row count, 30.
  const Case cases[] = {
      {"rows being read still there", true, 10, 90, 20, 100, 90, 20},
      {"fewer rows: the range shrinks, the view stays", true, 10, 90, 20, 50, 40, 20},
      {"the rows being read are gone: the oldest left", true, 10, 90, 85, 50, 40, 40},
      {"every row fits now", true, 10, 90, 85, 8, 0, 0},
      {"nothing painted yet", true, 0, 90, 85, 30, 30, 30},
      {"no scroll bar: nothing moves", false, 10, 0, 0, 5, 0, 0},
  };
  for (const Case& c : cases) {
    FeedView view = Painted(c.painted);
    view.scroll_bar_visible = c.bar;
    view.scroll_range = c.range;
    view.first_displayed_row = view.scroll_position = c.first;
    KeepWithinRows(view, c.rows);
    EXPECT_EQ(view.scroll_range, c.range_after) << c.what;
    EXPECT_EQ(view.first_displayed_row, c.first_after) << c.what;
    EXPECT_EQ(view.scroll_position, c.first_after) << c.what;
  }
}

TEST(ScrollRulesTest, AutomaticScrollingReturnsToTheNewest) {
  FeedView view = Painted(12);
  LayoutScrollBar(view, 100);
  // The return value tells whether the setting changed: the first turn-off changes it, a second
  // does not, and turning it on changes it and jumps back to row 0.
  EXPECT_TRUE(SetAutomaticScrolling(view, false));
  SetScrollPosition(view, 40);
  EXPECT_FALSE(SetAutomaticScrolling(view, false));
  EXPECT_EQ(view.first_displayed_row, 40);
  EXPECT_TRUE(SetAutomaticScrolling(view, true));
  EXPECT_EQ(view.first_displayed_row, 0);
  EXPECT_EQ(view.scroll_position, 0);
  EXPECT_TRUE(view.automatic_scrolling);
}

}  // namespace
}  // namespace feed

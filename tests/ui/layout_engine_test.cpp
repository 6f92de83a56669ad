/*
 * Checks Arrange, which turns LayoutParams, an outer Size and a list of LayoutItems into one Rect
 * per item (left, top, right, bottom) and a content height. Column, row, stack and tile kinds are
 * each traced with numbers worked out from the inset, gaps, fixed sizes and minimums.
 */
#include "ui/layout_engine.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// A zero on either axis leaves that axis unfixed, so the item stretches across it, as the
// full-width column items below show.
LayoutItem Fixed(int w, int h) {
  LayoutItem item;
  item.fixed_width = w;
  item.fixed_height = h;
  return item;
}

TEST(LayoutEngine, ColumnSharesWhatFixedItemsLeave) {
  LayoutParams params;
  params.kind = LayoutKind::kVertical;
  params.inset = Rect{10, 5, 10, 5};
  params.child_padding = 4;
  LayoutItem hidden = Fixed(0, 50);
  // The hidden item gets an empty rect and, as the sums below show, takes neither room nor a gap
  // of its own.
  hidden.visible = false;
  std::vector<LayoutItem> items = {Fixed(0, 30), LayoutItem{}, hidden, LayoutItem{}, Fixed(40, 20)};
  Arrangement a = Arrange(params, Size{200, 200}, items);
  // 190 high inside; 30 + 20 fixed, 3 gaps of 4: the two free items share 128.
  EXPECT_EQ(a.rects[0], (Rect{10, 5, 190, 35}));
  EXPECT_EQ(a.rects[1], (Rect{10, 39, 190, 103}));
  EXPECT_TRUE(a.rects[2].Empty());
  EXPECT_EQ(a.rects[3], (Rect{10, 107, 190, 171}));
  EXPECT_EQ(a.rects[4], (Rect{10, 175, 50, 195}));
}

TEST(LayoutEngine, RowWithPaddingMinimumAndFloat) {
  LayoutParams params;
  params.kind = LayoutKind::kHorizontal;
  LayoutItem padded;
  padded.padding = Rect{5, 2, 5, 2};
  LayoutItem at_least;
  at_least.min_width = 150;
  LayoutItem floating = Fixed(10, 10);
  floating.floating = true;
  floating.float_pos = Rect{3, 4, 0, 0};
  // The floating item stays out of the row's sums and is placed at float_pos with its fixed size:
  // {3,4} plus 10 by 10 gives {3,4,13,14}.
  Arrangement a = Arrange(params, Size{300, 40}, {padded, at_least, floating, Fixed(50, 0)});
  // 300 - 50 fixed - 10 padding: the minimum holds 150, the padded item gets the other 90.
  EXPECT_EQ(a.rects[0], (Rect{5, 2, 95, 38}));
  EXPECT_EQ(a.rects[1], (Rect{100, 0, 250, 40}));
  EXPECT_EQ(a.rects[2], (Rect{3, 4, 13, 14}));
  EXPECT_EQ(a.rects[3], (Rect{250, 0, 300, 40}));
}

TEST(LayoutEngine, ScrolledColumnReportsItsContentHeight) {
  LayoutParams params;
  params.kind = LayoutKind::kVertical;
  params.scroll_offset = 25;
  std::vector<LayoutItem> items(10, Fixed(0, 24));
  // Ten rows of 24 give 240 of content; the scroll offset of 25 moves the second row, which starts
  // at 24, up to -1.
  Arrangement a = Arrange(params, Size{100, 100}, items);
  EXPECT_EQ(a.content_height, 240);
  EXPECT_EQ(a.rects[1], (Rect{0, -1, 100, 23}));
}

TEST(LayoutEngine, StackAndGrid) {
  LayoutParams stack;
  // Default params stack the items: each starts at the origin, a free one filling the whole size
  // and a fixed one keeping its own.
  Arrangement s = Arrange(stack, Size{80, 60}, {LayoutItem{}, Fixed(20, 10)});
  EXPECT_EQ(s.rects[0], (Rect{0, 0, 80, 60}));
  EXPECT_EQ(s.rects[1], (Rect{0, 0, 20, 10}));

  LayoutParams grid;
  grid.kind = LayoutKind::kTile;
  grid.item_size = Size{30, 20};
  std::vector<LayoutItem> cells(5);
  Arrangement g = Arrange(grid, Size{100, 100}, cells);  // three columns fit
  EXPECT_EQ(g.rects[2], (Rect{60, 0, 90, 20}));
  EXPECT_EQ(g.rects[3], (Rect{0, 20, 30, 40}));
  EXPECT_EQ(g.content_height, 40);
}

}  // namespace
}  // namespace ui

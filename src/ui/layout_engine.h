#pragma once
// Placement of a container's children: stacked, in a column, in a row or in a grid, with fixed
// sizes, shared remaining space, paddings, insets and floating children.
#include <vector>

#include "ui/geometry.h"

namespace ui {

struct LayoutItem {
  bool visible = true;
  bool floating = false;  // placed at float_pos, relative to the container, outside the flow
  Rect float_pos;
  int fixed_width = 0;  // 0: takes what the layout gives
  int fixed_height = 0;
  int min_width = 0;
  int max_width = 0;  // 0: no limit
  int min_height = 0;
  int max_height = 0;
  Rect padding;  // space kept around the item
};

enum class LayoutKind { kStack, kVertical, kHorizontal, kTile };

struct LayoutParams {
  LayoutKind kind = LayoutKind::kStack;
  Rect inset;             // space kept inside the container's edges
  int child_padding = 0;  // gap between items of a column or row
  int columns = 0;        // grid: number of columns (0: from item_size, else 1)
  Size item_size;         // grid: cell size (0: from the width and columns)
  int scroll_offset = 0;  // column: content moved up by this much
};

struct Arrangement {
  std::vector<Rect> rects;  // one per item, relative to the container; empty for hidden items
  int content_height = 0;   // height the flow needs (for a vertical scroll bar)
};

Arrangement Arrange(const LayoutParams& params, Size area, const std::vector<LayoutItem>& items);

}  // namespace ui

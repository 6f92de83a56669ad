/*
 * Computes the rectangles of a container's children from LayoutParams and each item's constraints.
 * Arrange places floating items at their own positions and collects the other visible items, in
 * index order, into a flow. It then branches on the kind. A stack gives each item the whole inner
 * area. A column or row maps items onto one axis as AxisItem and runs Flow. A tile fills rows of
 * equal cells. The result holds one rect per item, with hidden items left empty, and the height
 * the content needs for scrolling.
 */
#include "ui/layout_engine.h"

#include <algorithm>

namespace ui {
namespace {

// A max of 0 means no limit. When min exceeds max, min wins: Clamp(50, 60, 40) gives 60.
int Clamp(int value, int min_value, int max_value) {
  if (max_value > 0) value = std::min(value, max_value);
  return std::max(value, min_value);
}

// One axis of an item, so columns and rows share one algorithm.
struct AxisItem {
  // Length, limits and paddings along the flow's direction; the cross fields below are the same
  // across it.
  int fixed = 0, min = 0, max = 0, pad_before = 0, pad_after = 0;
  int cross_fixed = 0, cross_min = 0, cross_max = 0, cross_pad_before = 0, cross_pad_after = 0;
};

// In a column the main axis is vertical, so heights and top/bottom paddings come first.
AxisItem AlongColumn(const LayoutItem& it) {
  return {it.fixed_height, it.min_height, it.max_height, it.padding.top,  it.padding.bottom,
          it.fixed_width,  it.min_width,  it.max_width,  it.padding.left, it.padding.right};
}

AxisItem AlongRow(const LayoutItem& it) {
  return {it.fixed_width,  it.min_width,  it.max_width,  it.padding.left, it.padding.right,
          it.fixed_height, it.min_height, it.max_height, it.padding.top,  it.padding.bottom};
}

// Lays out the flow along one axis; main/cross are offsets and lengths along the axes.
void Flow(const std::vector<AxisItem>& axis, const std::vector<size_t>& flow, int main_start, int main_length,
          int cross_start, int cross_length, int gap, std::vector<int>& main_pos, std::vector<int>& main_len,
          std::vector<int>& cross_pos, std::vector<int>& cross_len, int& extent) {
  // length and settled are indexed by flow position k; the output vectors are indexed by item
  // index flow[k].
  const size_t n = flow.size();
  std::vector<int> length(n, 0);
  std::vector<bool> settled(n, false);
  // n items need n-1 gaps. The loop adds every item's paddings and fixed lengths, which are
  // settled at once.
  int used = gap * static_cast<int>(n > 0 ? n - 1 : 0);
  for (size_t k = 0; k < n; ++k) {
    const AxisItem& a = axis[flow[k]];
    used += a.pad_before + a.pad_after;
    if (a.fixed > 0) {
      length[k] = a.fixed;
      settled[k] = true;
    }
  }
  // Share what is left among the items without a fixed length; an item held by its minimum or
  // maximum leaves the share to the others.
  for (size_t round = 0; round <= n; ++round) {
    // Each round splits what is left among the open items. An item whose min or max changes its
    // share is settled at that value, and the next round splits again without it. For example,
    // main 300 with three open items, one of them max 50: round one gives shares of 100 and caps
    // that item at 50; round two gives the others (300-50)/2 = 125 each; round three changes
    // nothing. Every round that changes something settles at least one item, so n+1 rounds are
    // enough.
    int open = 0;
    int taken = 0;
    for (size_t k = 0; k < n; ++k) {
      if (settled[k])
        taken += length[k];
      else
        ++open;
    }
    if (open == 0) break;
    // Integer division drops the remainder: 100 among 3 gives 33 each and leaves 1 pixel at the
    // end. Overfull space gives a share of 0.
    int share = std::max(0, main_length - used - taken) / open;
    bool changed = false;
    for (size_t k = 0; k < n; ++k) {
      if (settled[k]) continue;
      const AxisItem& a = axis[flow[k]];
      int clamped = Clamp(share, a.min, a.max);
      length[k] = clamped;
      // An item that equals its limit exactly stays open and keeps taking the share.
      if (clamped != share) {
        settled[k] = true;
        changed = true;
      }
    }
    if (!changed) break;
  }
  int pos = main_start;
  for (size_t k = 0; k < n; ++k) {
    const AxisItem& a = axis[flow[k]];
    // Each item takes pad_before, then its length, then pad_after, then the gap before the next
    // item.
    pos += a.pad_before;
    size_t i = flow[k];
    main_pos[i] = pos;
    main_len[i] = length[k];
    int available = cross_length - a.cross_pad_before - a.cross_pad_after;
    cross_pos[i] = cross_start + a.cross_pad_before;
    // Across the flow, an item fills the cross length minus its paddings unless it has a fixed
    // size.
    cross_len[i] = a.cross_fixed > 0 ? a.cross_fixed : Clamp(available, a.cross_min, a.cross_max);
    pos += length[k] + a.pad_after + (k + 1 < n ? gap : 0);
  }
  // Includes paddings and gaps, and can exceed main_length when fixed or minimum lengths overfill
  // it.
  extent = pos - main_start;
}

}  // namespace

Arrangement Arrange(const LayoutParams& params, Size area, const std::vector<LayoutItem>& items) {
  Arrangement result;
  result.rects.assign(items.size(), Rect{});
  // The right and bottom insets are measured from the area's far edges.
  const Rect inner{params.inset.left, params.inset.top, area.width - params.inset.right,
                   area.height - params.inset.bottom};
  std::vector<size_t> flow;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& it = items[i];
    if (!it.visible) continue;
    if (it.floating) {
      // A fixed size overrides float_pos's size. The position ignores the inset.
      int w = it.fixed_width > 0 ? it.fixed_width : it.float_pos.Width();
      int h = it.fixed_height > 0 ? it.fixed_height : it.float_pos.Height();
      result.rects[i] =
          Rect{it.float_pos.left, it.float_pos.top, it.float_pos.left + w, it.float_pos.top + h};
      continue;
    }
    flow.push_back(i);
  }

  switch (params.kind) {
    case LayoutKind::kStack:
      // Every item starts at the inner top-left, so stacked items overlap.
      for (size_t i : flow) {
        const LayoutItem& it = items[i];
        int left = inner.left + it.padding.left;
        int top = inner.top + it.padding.top;
        int w = it.fixed_width > 0
                    ? it.fixed_width
                    : Clamp(inner.Width() - it.padding.left - it.padding.right, it.min_width, it.max_width);
        int h = it.fixed_height > 0 ? it.fixed_height
                                    : Clamp(inner.Height() - it.padding.top - it.padding.bottom,
                                            it.min_height, it.max_height);
        result.rects[i] = Rect{left, top, left + w, top + h};
      }
      // A stack fills the inner area, so its content height is never more than that.
      result.content_height = inner.Height();
      break;
    case LayoutKind::kVertical:
    case LayoutKind::kHorizontal: {
      const bool column = params.kind == LayoutKind::kVertical;
      std::vector<AxisItem> axis;
      // Built for every item, hidden ones included, so it can be indexed by item index; Flow reads
      // only the flow's items.
      for (const LayoutItem& it : items) axis.push_back(column ? AlongColumn(it) : AlongRow(it));
      std::vector<int> main_pos(items.size()), main_len(items.size()), cross_pos(items.size()),
          cross_len(items.size());
      int extent = 0;
      if (column) {
        // Only a column scrolls: its main start moves up by scroll_offset.
        Flow(axis, flow, inner.top - params.scroll_offset, inner.Height(), inner.left, inner.Width(),
             params.child_padding, main_pos, main_len, cross_pos, cross_len, extent);
      } else {
        Flow(axis, flow, inner.left, inner.Width(), inner.top, inner.Height(), params.child_padding, main_pos,
             main_len, cross_pos, cross_len, extent);
      }
      for (size_t i : flow) {
        result.rects[i] =
            column ? Rect{cross_pos[i], main_pos[i], cross_pos[i] + cross_len[i], main_pos[i] + main_len[i]}
                   : Rect{main_pos[i], cross_pos[i], main_pos[i] + main_len[i], cross_pos[i] + cross_len[i]};
      }
      // A column's height is its extent plus the top and bottom insets, independent of scrolling;
      // a row reports the area's height.
      result.content_height = column ? extent + params.inset.top + params.inset.bottom : area.height;
      break;
    }
    case LayoutKind::kTile: {
      int columns = params.columns;
      // Inner width 250 with 80-pixel items gives 3 columns; always at least 1.
      if (columns <= 0 && params.item_size.width > 0)
        columns = std::max(1, inner.Width() / params.item_size.width);
      if (columns <= 0) columns = 1;
      int cell_w = params.item_size.width > 0 ? params.item_size.width : inner.Width() / columns;
      int y = inner.top - params.scroll_offset;
      int row_h = 0;
      int col = 0;
      for (size_t i : flow) {
        const LayoutItem& it = items[i];
        // The cell height is item_size.height, else the item's fixed height, else cell_w, which
        // makes the cell square.
        int cell_h = params.item_size.height > 0 ? params.item_size.height
                                                 : (it.fixed_height > 0 ? it.fixed_height : cell_w);
        int left = inner.left + col * (cell_w + params.child_padding) + it.padding.left;
        int w = it.fixed_width > 0 ? it.fixed_width : cell_w - it.padding.left - it.padding.right;
        // With a grid cell height or no fixed height, the padding is cut from the cell; otherwise
        // the fixed height stands.
        int h = params.item_size.height > 0 || it.fixed_height <= 0
                    ? cell_h - it.padding.top - it.padding.bottom
                    : it.fixed_height;
        result.rects[i] = Rect{left, y + it.padding.top, left + w, y + it.padding.top + h};
        row_h = std::max(row_h, cell_h);
        // After the last column, the next row starts below the tallest cell of this one plus the
        // gap.
        if (++col == columns) {
          col = 0;
          y += row_h + params.child_padding;
          row_h = 0;
        }
      }
      // Adds a partial last row; after a full last row, y already includes one child_padding gap.
      y += row_h;
      // Adding scroll_offset back makes the content height independent of scrolling.
      result.content_height = y + params.scroll_offset + params.inset.bottom;
      break;
    }
  }
  return result;
}

}  // namespace ui

/*
 * Holds the fixed palette of the picker and computes where the picker window goes, using only
 * geometry values.
 */
#include "mainwindow/display_settings/core/picker_layout.h"

#include <algorithm>

namespace display_settings {
namespace {

constexpr Palette kPalette = {{
    {0xFF000000, 0xFFA52A00, 0xFF004040, 0xFF005500, 0xFF00005E, 0xFF00008B, 0xFF4B0082, 0xFF282828},
    {0xFF8B0000, 0xFFFF6820, 0xFF8B8B00, 0xFF009300, 0xFF388E8E, 0xFF0000FF, 0xFF7B7BC0, 0xFF666666},
    {0xFFFF0000, 0xFFFFAD5B, 0xFF32CD32, 0xFF3CB371, 0xFF7FFFD4, 0xFF7D9EC0, 0xFF800080, 0xFF7F7F7F},
    {0xFFFFC0CB, 0xFFFFD700, 0xFFFFFF00, 0xFF00FF00, 0xFF40E0D0, 0xFFC0FFFF, 0xFF480048, 0xFFC0C0C0},
    {0xFFFFE4E1, 0xFFD2B48C, 0xFFFFFFE0, 0xFF98FB98, 0xFFAFEEEE, 0xFF68838B, 0xFFE6E6FA, 0xFFA020F0},
}};

}  // namespace

const Palette& PickerPalette() {
  return kPalette;
}

ui::Point PickerTopLeft(ui::Point anchor, ui::Size size, const ui::Rect& work_area) {
  // An anchor of (500, 300) and a size of 96 x 60 give (452, 240).
  ui::Point p{anchor.x - size.width / 2, anchor.y - size.height};
  // An empty work area leaves the point as computed.
  if (work_area.Empty()) return p;
  // min is applied before max, so when the palette is wider than the work area its left edge wins.
  // With the anchor at x 20 and the work area starting at 0, x = 20 - 48 = -28 is raised to 0.
  p.x = std::max(work_area.left, std::min(p.x, work_area.right - size.width));
  p.y = std::max(work_area.top, std::min(p.y, work_area.bottom - size.height));
  return p;
}

}  // namespace display_settings

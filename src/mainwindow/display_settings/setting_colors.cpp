/*
 * Holds the colour conversions, the table linking each slot to its button and column, the two
 * default colour sets, the picker palette and the picker placement. Screen and store forms differ
 * only in the top byte: StoredColor clears it and ScreenColor forces it opaque.
 */
#include "mainwindow/display_settings/setting_colors.h"

#include <algorithm>

namespace display {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

constexpr std::array<ColorField, kColorSlots> kFields = {{
    {"msgcolorbtn", "msgcolor"},
    {"kwcolorbtn", "kwcolor"},
    {"telcolorbtn", "telcolor"},
    {"frontcolorbtn", "frontcolor"},
    {"tailcolorbtn", "tailcolor"},
    {"detailmsgcolorbtn", "detailmsgcolor"},
    {"detailtelcolorbtn", "detailtelcolor"},
    {"backcolorbtn", "backcolor"},
}};

// Message, keyword, telephone, prefix, tail, detail message, detail telephone; the back colour
// differs between the two defaults.
constexpr ScreenColors WithBack(uint32_t back) {
  return {0xFF000000u, 0xFFFF0000u, 0xFF800000u, 0xFF008080u, 0xFF808080u, 0xFF0000FFu, 0xFFFF0000u, back};
}

constexpr Palette kPalette = {{
    {0xFF000000, 0xFFA52A00, 0xFF004040, 0xFF005500, 0xFF00005E, 0xFF00008B, 0xFF4B0082, 0xFF282828},
    {0xFF8B0000, 0xFFFF6820, 0xFF8B8B00, 0xFF009300, 0xFF388E8E, 0xFF0000FF, 0xFF7B7BC0, 0xFF666666},
    {0xFFFF0000, 0xFFFFAD5B, 0xFF32CD32, 0xFF3CB371, 0xFF7FFFD4, 0xFF7D9EC0, 0xFF800080, 0xFF7F7F7F},
    {0xFFFFC0CB, 0xFFFFD700, 0xFFFFFF00, 0xFF00FF00, 0xFF40E0D0, 0xFFC0FFFF, 0xFF480048, 0xFFC0C0C0},
    {0xFFFFE4E1, 0xFFD2B48C, 0xFFFFFFE0, 0xFF98FB98, 0xFFAFEEEE, 0xFF68838B, 0xFFE6E6FA, 0xFFA020F0},
}};

}  // namespace

// Example: 0xFF0000FF on screen is stored as 0x0000FF, that is 255.
int32_t StoredColor(uint32_t screen) {
  return static_cast<int32_t>(screen & kRgbMask);
}

uint32_t ScreenColor(int64_t stored) {
  // Any high bits of a stored value are dropped before the opaque alpha is set, so a negative or
  // wide value still gives an opaque screen colour.
  return kOpaque | (static_cast<uint32_t>(stored) & kRgbMask);
}

const std::array<ColorField, kColorSlots>& ColorFields() {
  return kFields;
}

ColorSlot SlotOfButton(std::string_view button) {
  for (size_t i = 0; i < kFields.size(); ++i) {
    // The first match wins; the eight button names are distinct, so it is also the only one.
    if (kFields[i].button == button) return static_cast<ColorSlot>(i);
  }
  return kColorSlots;
}

ScreenColors NoRowColors() {
  return WithBack(0xFFCAC9C7u);
}

ScreenColors DefaultButtonColors() {
  return WithBack(0xFFFFFFFFu);
}

const Palette& PickerPalette() {
  return kPalette;
}

ui::Point PickerTopLeft(ui::Point anchor, ui::Size size, const ui::Rect& work_area) {
  // The palette is centred on the anchor horizontally and placed just above it, then clamped into
  // the work area. If it is larger than the area, max wins and it sits at the left or top edge.
  // Example: anchor (100,500) and size 200x150 give (0,350); a work area whose left edge is 10
  // moves x to 10.
  ui::Point p{anchor.x - size.width / 2, anchor.y - size.height};
  if (work_area.Empty()) return p;
  p.x = std::max(work_area.left, std::min(p.x, work_area.right - size.width));
  p.y = std::max(work_area.top, std::min(p.y, work_area.bottom - size.height));
  return p;
}

}  // namespace display

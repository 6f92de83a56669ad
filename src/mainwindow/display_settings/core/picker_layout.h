#pragma once
// The colour picker's palette and where the picker opens. No Qt: the picker window and the tests
// share these rules.
#include <array>
#include <cstdint>

#include "ui/geometry.h"

namespace display_settings {

// The picker's palette: 5 rows of 8 colours in screen form.
inline constexpr int kPaletteRows = 5;
inline constexpr int kPaletteColumns = 8;
using Palette = std::array<std::array<uint32_t, kPaletteColumns>, kPaletteRows>;
const Palette& PickerPalette();

// Where the picker of this size goes for an anchor (the lower-left corner of the button it
// colours): its bottom edge at the anchor's height, centred on the anchor's x, then moved inside
// the work area so that no part of the palette is off the screen.
ui::Point PickerTopLeft(ui::Point anchor, ui::Size size, const ui::Rect& work_area);

}  // namespace display_settings

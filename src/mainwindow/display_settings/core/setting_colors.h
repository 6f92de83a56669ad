#pragma once
// The colour rules of the display settings. The store keeps a colour as 24 bits with red in the
// high byte; on screen a colour carries an opaque alpha in bits 24-31, which saving masks off
// again. No Qt: the settings window, the settings row and the tests share these rules.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace display_settings {

// The store's form of a colour shown on screen, and the screen's form of a stored one.
int32_t StoredColor(uint32_t screen);
uint32_t ScreenColor(int64_t stored);

// The eight colours of a settings row, in the order the store's update lists them.
enum ColorSlot : size_t {
  kMessageColor,
  kKeywordColor,
  kTelephoneColor,
  kPrefixColor,
  kTailColor,
  kDetailMessageColor,
  kDetailTelephoneColor,
  kBackColor,
  kColorSlots
};

struct ColorField {
  std::string_view button;  // the settings window's button showing it
  std::string_view column;  // its column of Setting_tbl
};
const std::array<ColorField, kColorSlots>& ColorFields();

// The slot whose button has this name; kColorSlots for any other name.
ColorSlot SlotOfButton(std::string_view button);

using ScreenColors = std::array<uint32_t, kColorSlots>;

// The colours shown when the store has no settings row; their back colour is the store's grey.
ScreenColors NoRowColors();
// The colours "defaultbtn" restores; their back colour is white, unlike the no-row default.
ScreenColors DefaultButtonColors();

}  // namespace display_settings

/*
 * Converts colours between the screen form and the stored form, and maps each colour button to its
 * setting name and slot. The order of kFields fixes each slot's index, which the colour sets use
 * too.
 */
#include "mainwindow/display_settings/core/setting_colors.h"

namespace display_settings {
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

}  // namespace

int32_t StoredColor(uint32_t screen) {
  // The alpha byte is dropped: 0x80123456 is stored as 0x123456.
  return static_cast<int32_t>(screen & kRgbMask);
}

uint32_t ScreenColor(int64_t stored) {
  // The stored value is cut to its low 24 bits and made fully opaque: 0x123456 becomes 0xFF123456.
  // Higher bits, including the sign bits of a negative value, are discarded.
  return kOpaque | (static_cast<uint32_t>(stored) & kRgbMask);
}

const std::array<ColorField, kColorSlots>& ColorFields() {
  return kFields;
}

ColorSlot SlotOfButton(std::string_view button) {
  for (size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].button == button) return static_cast<ColorSlot>(i);
  }
  // An unknown button gives kColorSlots, one past the last slot, so callers must check for it
  // before using the result as an index.
  return kColorSlots;
}

ScreenColors NoRowColors() {
  // The two default sets share all colours except the last, the back colour.
  return WithBack(0xFFCAC9C7u);
}

ScreenColors DefaultButtonColors() {
  return WithBack(0xFFFFFFFFu);
}

}  // namespace display_settings

// The rules of the display settings without a window: colour forms, the two sets of defaults,
// where the palette goes, and what the font and size combos offer.
#include <gtest/gtest.h>

#include "mainwindow/display_settings/core/picker_layout.h"
#include "mainwindow/display_settings/core/setting_choices.h"
#include "mainwindow/display_settings/core/setting_colors.h"

namespace display_settings {
namespace {

TEST(SettingColors, StoreFormIsRedFirstWithoutAlphaAndScreenFormIsOpaque) {
  struct Case {
    uint32_t screen;
    int32_t stored;
  };
  const Case cases[] = {
      {0xFFFF0000u, 16711680},                           // red: the high byte of the stored value
      {0xFF0000FFu, 255},                                // blue in the low byte, not the high one
      {0xFFCAC9C7u, 13289927},                           // the store's grey back colour
      {0xFF000000u, 0},        {0x80123456u, 0x123456},  // a translucent colour loses its alpha on save
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(StoredColor(c.screen), c.stored);
    EXPECT_EQ(ScreenColor(c.stored), 0xFF000000u | c.screen);
  }
  // Stray high bits of a stored value never reach the alpha.
  EXPECT_EQ(ScreenColor(0x7F00FF00), 0xFF00FF00u);
}

TEST(SettingColors, DefaultsDifferOnlyInTheBackColour) {
  const ScreenColors no_row = NoRowColors();
  const ScreenColors restored = DefaultButtonColors();
  EXPECT_EQ(StoredColor(no_row[kBackColor]), 0xCAC9C7);
  EXPECT_EQ(StoredColor(restored[kBackColor]), 0xFFFFFF);
  const std::array<int32_t, kColorSlots> expected = {0x000000, 0xFF0000, 0x800000, 0x008080,
                                                     0x808080, 0x0000FF, 0xFF0000, 0};
  for (size_t i = 0; i < kBackColor; ++i) {
    SCOPED_TRACE(ColorFields()[i].button);
    EXPECT_EQ(StoredColor(no_row[i]), expected[i]);
    EXPECT_EQ(restored[i], no_row[i]);
    EXPECT_EQ(no_row[i] >> 24, 0xFFu);
  }
  EXPECT_EQ(SlotOfButton("backcolorbtn"), kBackColor);
  EXPECT_EQ(SlotOfButton("savebtn"), kColorSlots);
}

TEST(SettingColors, PaletteSitsOnTheAnchorAndStaysOnTheScreen) {
  const ui::Rect screen{0, 0, 1280, 800};
  const ui::Size size{100, 64};
  struct Case {
    const char* what;
    ui::Point anchor;
    ui::Point top_left;
  };
  const Case cases[] = {
      {"bottom at the anchor, centred on it", {400, 300}, {350, 236}},
      {"near the left edge", {20, 300}, {0, 236}},
      {"near the top", {400, 30}, {350, 0}},
      {"near the right edge", {1270, 300}, {1180, 236}},
      {"below the screen", {400, 900}, {350, 736}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PickerTopLeft(c.anchor, size, screen), c.top_left);
  }
}

TEST(SettingChoices, LayoutFontsComeFirstAndStoredFontAndSizeStayOnOffer) {
  const std::vector<std::string> layout = {"宋体", "微软雅黑", "黑体"};
  const std::vector<std::string> installed = {"文泉驿微米黑", "黑体", "Noto Sans CJK SC"};
  const std::vector<std::string> offered = {"宋体", "微软雅黑", "黑体", "文泉驿微米黑", "Noto Sans CJK SC"};
  EXPECT_EQ(FontChoices(layout, installed, "Noto Sans CJK SC"), offered);
  EXPECT_EQ(FontChoices(layout, installed, ""), offered);
  EXPECT_EQ(FontChoices(layout, {}, "宋体"), layout);  // a machine without a Chinese face
  const std::vector<std::string> with_stored = FontChoices(layout, installed, "WenQuanYi Micro Hei");
  ASSERT_EQ(with_stored.size(), offered.size() + 1);
  EXPECT_EQ(with_stored[0], "宋体");  // the defaults select the layout's first font
  EXPECT_EQ(IndexOfFont(with_stored, "WenQuanYi Micro Hei"), 5);

  const std::vector<std::string> sizes = {"14", "16", "18", "20"};
  EXPECT_EQ(SizeChoices(sizes, 18), sizes);
  EXPECT_EQ(SizeChoices(sizes, 26), (std::vector<std::string>{"14", "16", "18", "20", "26"}));
  EXPECT_EQ(SizeChoices(sizes, 0), sizes);
  EXPECT_EQ(IndexOfSize({"12", "020", "20"}, 20), 1);  // read as a decimal number
  EXPECT_EQ(IndexOfSize(sizes, 22), -1);
}

TEST(SettingChoices, OnlyPositiveDecimalNumbersAreSizes) {
  struct Case {
    const char* text;
    std::optional<int> size;
  };
  const Case cases[] = {{"20", 20},
                        {"007", 7},
                        {"0", std::nullopt},
                        {"-3", std::nullopt},
                        {"20px", std::nullopt},
                        {"", std::nullopt},
                        {"1); drop table x", std::nullopt},
                        {" 20", std::nullopt},
                        {"99999999999", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SizeOfItem(c.text), c.size);
  }
}

}  // namespace
}  // namespace display_settings

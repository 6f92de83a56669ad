// What the main window's lists and the detail window read from the settings row of a real
// configuration store: the stored values in the form each shows, else the same defaults whether
// the row is missing or the table cannot be read.
#include "mainwindow/display_settings/core/setting_row.h"

#include <gtest/gtest.h>

#include "support/fresh_config_store.h"

namespace display_settings {
namespace {

using SettingRowTest = testsupport::FreshConfigStoreTest;

TEST_F(SettingRowTest, ListsGetOpaqueColoursAndTheDetailWindowTwentyFourBits) {
  // Stray high bits in a stored colour never reach the alpha.
  db().execDML(
      "update Setting_tbl set msgcolor=?, kwcolor=?, telcolor=?, frontcolor=?, tailcolor=?, backcolor=?, "
      "font=?, fontsize=?, detailmsgcolor=?, detailtelcolor=?, detailmsgfont=?, detailmsgsize=?",
      {0x123456, 255, 0x7F00FF00, 0, 0x808080, 0xFFFFFF, "黑体'--", 24, 0x01020304, 65280, "楷体", 30});
  const ListDisplay list = ReadListDisplay(db());
  EXPECT_EQ(list.font_face, "黑体'--");
  EXPECT_EQ(list.font_size, 24);
  EXPECT_EQ(list.message_color, 0xFF123456u);
  EXPECT_EQ(list.keyword_color, 0xFF0000FFu);
  EXPECT_EQ(list.telephone_color, 0xFF00FF00u);
  EXPECT_EQ(list.prefix_color, 0xFF000000u);
  EXPECT_EQ(list.tail_color, 0xFF808080u);
  EXPECT_EQ(list.background_color, 0xFFFFFFFFu);

  const DetailDisplay detail = ReadDetailDisplay(db());
  EXPECT_EQ(detail.message_color, 0x020304u);
  EXPECT_EQ(detail.telephone_color, 0x00FF00u);
  EXPECT_EQ(detail.message_font, "楷体");
  EXPECT_EQ(detail.message_size, 30);
}

TEST_F(SettingRowTest, NoRowAndAnUnreadableTableBothGiveTheDefaults) {
  const ListDisplay list_defaults{"微软雅黑",  28,          0xFF000000u, 0xFFFF0000u,
                                  0xFF800000u, 0xFF008080u, 0xFF808080u, 0xFFCAC9C7u};
  const DetailDisplay detail_defaults{"宋体", 20, 0x0000FFu, "宋体", 20, 0xFF0000u};
  EXPECT_EQ(ListDisplay{}, list_defaults);
  EXPECT_EQ(DetailDisplay{}, detail_defaults);

  db().execDML("delete from Setting_tbl");
  EXPECT_FALSE(ReadSettingRow(db()));
  EXPECT_EQ(ReadListDisplay(db()), list_defaults);
  EXPECT_EQ(ReadDetailDisplay(db()), detail_defaults);

  db().execDML("drop table Setting_tbl");
  EXPECT_FALSE(ReadSettingRow(db()));
  EXPECT_EQ(ReadListDisplay(db()), list_defaults);
  EXPECT_EQ(ReadDetailDisplay(db()), detail_defaults);
}

}  // namespace
}  // namespace display_settings

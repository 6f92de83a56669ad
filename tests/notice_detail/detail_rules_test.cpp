/*
 * Unit tests of the detail window's rules and its settings read. They cover which reader may
 * delete a notice, the markup that sets font, size and colour, how a record is marked deleted, and
 * how display settings are read from a freshly opened config store, falling back to defaults.
 */
#include "mainwindow/notice_detail/core/detail_rules.h"

#include <gtest/gtest.h>

#include "mainwindow/display_settings/core/setting_row.h"
#include "mainwindow/feed/message_element.h"
#include "store/config_store.h"
#include "support/isolation.h"

namespace notice_detail {
namespace {

TEST(DetailRulesTest, OnlyTheReadersOwnLiveDeletableNoticeCanBeDeleted) {
  struct Case {
    int32_t reader, publisher, global_id;
    const char* state;
    bool can_delete;
  };
  // Each case changes one input from the first. The last case shows that an empty state still
  // allows deletion, as the normal state does.
  const Case cases[] = {
      {7, 7, 100, "正常", true},    {7, 8, 100, "正常", false},  // another publisher's
      {7, 7, 0, "正常", false},                                  // no global id
      {7, 7, 100, "已删除", false},                              // deleted already
      {7, 7, 100, "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanDeleteNotice(c.reader, c.publisher, c.global_id, c.state), c.can_delete)
        << c.reader << " " << c.publisher << " " << c.global_id << " " << c.state;
  }
}

TEST(DetailRulesTest, MarkupCarriesFontSizeAndSixDigitColour) {
  // The colour is written as six hex digits of its low 24 bits, red first. So 255 becomes #0000FF,
  // and 0xFFFF0000 becomes #FF0000 with its top byte dropped.
  EXPECT_EQ(DetailMarkup("宋体", 20, 255, "货源"), "{f 宋体 20 bold}{c #0000FF}货源{/c}{/f}");
  EXPECT_EQ(DetailMarkup("黑体", 16, 0xFFFF0000, "x"),
            "{f 黑体 16 bold}{c #FF0000}x{/c}{/f}");  // alpha dropped
}

TEST(DetailRulesTest, ADeletedNoticeLosesItsTextAndTelephone) {
  feed::CMessageElementUI record;
  record.Message = "货源";
  record.Phone = "13800001111";
  record.State = "正常";
  // The message is replaced, the state is set to deleted and the telephone is cleared, so the row
  // shows no number afterwards.
  MarkNoticeDeleted(record);
  EXPECT_EQ(record.Message, "此信息已删除");
  EXPECT_EQ(record.State, "已删除");
  EXPECT_EQ(record.Phone, "");
}

TEST(DetailRulesTest, DisplaySettingsComeFromTheStoreElseTheDefaults) {
  CppSQLite3DB db;
  // The lambda given to the open does nothing; the test only needs a Ready store, whose
  // Setting_tbl row is then overwritten.
  ASSERT_EQ(store::OpenConfigStore(db, testsupport::MakeTempDir("data"), [](auto&, auto&) {}).status,
            store::OpenStatus::Ready);
  // The doubled quote is SQL's escape, so the stored font is 楷体'--, which checks that the value
  // reaches the settings unaltered. 65280 is 0x00FF00 and 16711680 is 0xFF0000.
  db.execDML(
      "update Setting_tbl set detailmsgfont='黑体', detailmsgsize=24, detailmsgcolor=65280, "
      "detailtelfont='楷体''--', detailtelsize=30, detailtelcolor=16711680");
  const display_settings::DetailDisplay stored = display_settings::ReadDetailDisplay(db);
  EXPECT_EQ(stored.message_font, "黑体");
  EXPECT_EQ(stored.message_size, 24);
  EXPECT_EQ(stored.message_color, 0x00FF00u);
  EXPECT_EQ(stored.telephone_font, "楷体'--");
  EXPECT_EQ(stored.telephone_size, 30);
  EXPECT_EQ(stored.telephone_color, 0xFF0000u);

  // With the row gone, every field falls back to its default, and the default message colour is
  // 255.
  db.execDML("delete from Setting_tbl");
  EXPECT_EQ(display_settings::ReadDetailDisplay(db), display_settings::DetailDisplay{});
  EXPECT_EQ(display_settings::DetailDisplay{}.message_color, 255u);
  db.close();
}

}  // namespace
}  // namespace notice_detail

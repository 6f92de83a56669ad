// Which command of the main window opens which window, with its title.
#include "mainwindow/window_opener/window_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace window_opener {
namespace {

// Each case gives a notification type and sender name, and the window kind, title and link that
// WindowOfCommand must return.
TEST(WindowCommandsTest, ButtonsMenuItemsAndDoubleClickedRowsOpenTheirWindow) {
  struct Case {
    const char* notification;
    const char* sender;
    WindowCommand opens;
  };
  // Browser items carry no title and use their own sender name as the link; only menu_user_website
  // names the link portal.
  const Case cases[] = {
      {"click", "sendbtn", {WindowKind::kPublish, "发布", ""}},
      {"click", "ma_customer", {WindowKind::kCustomSearchEditor, "多地区定制", ""}},
      {"click", "searchbtn", {WindowKind::kAdvancedSearch, "搜索", ""}},
      {"menu", "menu_mgrsearchkey", {WindowKind::kCustomSearchManager, "定制搜索管理", ""}},
      {"menu", "menu_highkeyword", {WindowKind::kHighlightKeywords, "列表信息高亮关键字设置", ""}},
      {"menu", "menu_tskeyword", {WindowKind::kFeaturedKeywords, "定制特色关键字", ""}},
      {"menu", "menu_csearch", {WindowKind::kCustomSearchEditor, "信息定制与搜索", ""}},
      {"menu", "menu_title_about", {WindowKind::kAbout, "关于我们", ""}},
      {"menu", "menu1_4", {WindowKind::kAdvancedSearch, "搜索", ""}},
      {"menu", "menu1_5", {WindowKind::kPublish, "发布", ""}},
      {"menu", "menu7_1", {WindowKind::kDisplaySettings, "版面设置", ""}},
      {"menu", "menu7_4", {WindowKind::kUserInformation, "用户信息", ""}},
      {"menu", "menu_user_website", {WindowKind::kWebTab, "官方网站", "portal"}},
      {"itemdblclick", "Master", {WindowKind::kNoticeDetail, "详细信息", ""}},
      {"itemdblclick", "Search", {WindowKind::kNoticeDetail, "详细信息", ""}},
      // Web-link items open their own deployment link in the browser.
      {"menu", "menu2_1", {WindowKind::kBrowser, "", "menu2_1"}},
      {"menu", "menu2_11", {WindowKind::kBrowser, "", "menu2_11"}},
      {"menu", "menu3_4", {WindowKind::kBrowser, "", "menu3_4"}},
      {"menu", "menu4_2", {WindowKind::kBrowser, "", "menu4_2"}},
      {"menu", "menu5_1", {WindowKind::kBrowser, "", "menu5_1"}},
      {"menu", "menu6_1", {WindowKind::kBrowser, "", "menu6_1"}},
      {"menu", "menu6_8", {WindowKind::kBrowser, "", "menu6_8"}},
  };
  // The trace names the pair, so a failing case points to its notification and sender.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.notification) + " " + c.sender);
    // Every pair in the table must produce a command; a missing value stops that case before its
    // fields are read.
    const std::optional<WindowCommand> command = WindowOfCommand(c.notification, c.sender);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->window, c.opens.window);
    EXPECT_EQ(command->title, c.opens.title);
    EXPECT_EQ(command->link, c.opens.link);
  }
}

TEST(WindowCommandsTest, OtherCommandsAndOtherNotificationsOfTheSameNamesOpenNothing) {
  struct Case {
    const char* notification;
    const char* sender;
  };
  // Pairs here either name something that opens no window, or use a known sender with a
  // notification other than its own; none may produce a command.
  const Case cases[] = {
      // Commands of the window itself and items without an action.
      {"click", "closebtn"},
      {"click", "menu1"},
      {"click", "mysendbtn"},
      {"menu", "menu_title_exit"},
      {"menu", "menu_user_usercenter"},
      {"menu", "menu_title_setting"},
      {"menu", "menu_title_help"},
      {"menu", "menu7_2"},
      // Neighbours of the web-link items that are not links.
      {"menu", "menu6_2"},
      {"menu", "menu2_12"},
      {"menu", "menu2"},
      {"menu", "menu2_"},
      // The name alone is not enough: the notification must be the command's own.
      {"menu", "sendbtn"},
      {"click", "menu_title_about"},
      {"click", "menu2_6"},
      {"itemclick", "Master"},
      {"itemactivate", "Master"},
      {"itemdblclick", "gamelist"},
      {"", ""},
  };
  // The empty pair is checked like the others and must give no value.
  for (const Case& c : cases) {
    EXPECT_FALSE(WindowOfCommand(c.notification, c.sender).has_value()) << c.notification << " " << c.sender;
  }
}

}  // namespace
}  // namespace window_opener

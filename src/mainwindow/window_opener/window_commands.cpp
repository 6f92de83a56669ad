/*
 * Maps a main-window notification and its sender's name to the window it opens. It first looks for
 * an exact pair in kCommands, then, for "menu" notifications only, for the sender in
 * kWebLinkItems. A matching web link item opens the desktop browser, with the item's own name as
 * the link and an empty title. Anything else gives no command.
 */
#include "mainwindow/window_opener/window_commands.h"

namespace window_opener {
namespace {

// One row matches a notification and a sender name exactly. link is empty except for a web tab.
struct CommandRow {
  const char* notification;
  const char* sender;
  WindowKind window;
  const char* title;
  const char* link;
};

// Rows are searched in order and the first match wins. One kind may appear under several senders
// with different titles; kCustomSearchEditor, for example, is reached from "ma_customer" and
// "menu_csearch".
constexpr CommandRow kCommands[] = {
    {"click", "sendbtn", WindowKind::kPublish, "发布", ""},
    {"click", "ma_customer", WindowKind::kCustomSearchEditor, "多地区定制", ""},
    {"click", "searchbtn", WindowKind::kAdvancedSearch, "搜索", ""},
    {"menu", "menu_mgrsearchkey", WindowKind::kCustomSearchManager, "定制搜索管理", ""},
    {"menu", "menu_highkeyword", WindowKind::kHighlightKeywords, "列表信息高亮关键字设置", ""},
    {"menu", "menu_tskeyword", WindowKind::kFeaturedKeywords, "定制特色关键字", ""},
    {"menu", "menu_csearch", WindowKind::kCustomSearchEditor, "信息定制与搜索", ""},
    {"menu", "menu_title_about", WindowKind::kAbout, "关于我们", ""},
    {"menu", "menu1_4", WindowKind::kAdvancedSearch, "搜索", ""},
    {"menu", "menu1_5", WindowKind::kPublish, "发布", ""},
    {"menu", "menu7_1", WindowKind::kDisplaySettings, "版面设置", ""},
    {"menu", "menu7_4", WindowKind::kUserInformation, "用户信息", ""},
    {"menu", "menu_user_website", WindowKind::kWebTab, "官方网站", "portal"},
    {"itemdblclick", "Master", WindowKind::kNoticeDetail, "详细信息", ""},
    {"itemdblclick", "Search", WindowKind::kNoticeDetail, "详细信息", ""},
};

// Menu items that open their deployment link (named after the item) in the browser.
constexpr const char* kWebLinkItems[] = {
    "menu2_1",  "menu2_2",  "menu2_3", "menu2_4", "menu2_5", "menu2_6", "menu2_7", "menu2_8", "menu2_9",
    "menu2_10", "menu2_11", "menu3_1", "menu3_2", "menu3_3", "menu3_4", "menu4_1", "menu4_2", "menu5_1",
    "menu6_1",  "menu6_3",  "menu6_4", "menu6_5", "menu6_6", "menu6_7", "menu6_8"};

}  // namespace

// For example, ("menu", "menu7_1") gives kDisplaySettings with its title from the table. ("menu",
// "menu2_3") gives kBrowser with an empty title and the link "menu2_3". ("click", "menu2_3") gives
// nothing, because the link items answer only to "menu".
std::optional<WindowCommand> WindowOfCommand(std::string_view notification, std::string_view sender) {
  for (const CommandRow& row : kCommands) {
    if (notification == row.notification && sender == row.sender) {
      return WindowCommand{row.window, row.title, row.link};
    }
  }
  if (notification != "menu") return std::nullopt;
  for (const char* item : kWebLinkItems) {
    if (sender == item) return WindowCommand{WindowKind::kBrowser, "", item};
  }
  return std::nullopt;
}

}  // namespace window_opener

// The main window's popup menus: the numbered menus of the caption, the notice-type and
// management menus, the customised-search, history, web-tab history, account and main menus,
// and what their items do.
#include <cstdio>

#include "deployment/settings.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/web_tabs/core/tab_history.h"
#include "messages/window_messages.h"
#include "platform/folders.h"
#include "search/search_core/custom_search_list.h"
#include "search/search_core/history_menu.h"
#include "search/search_core/search_entry_points.h"
#include "service/zav_base_client.h"
#include "store/saved_accounts.h"
#include "store/store_failure.h"
#include "ui/container.h"
#include "ui/dialogs.h"
#include "ui/menu.h"

namespace main_frame {
namespace {

// Every web-tab history item, the clearing item included, shares this name, so OnMenu routes all
// of them to OnTabHistoryItem.
constexpr char kTabHistoryItem[] = "menu_tabhistory_item";
constexpr char kClearTabHistory[] = "清除历史记录";
// The update check when the deployment gives no key to verify a new client with.
constexpr char kUnverifiableUpdatesText[] =
    "本客户端没有配置验证新版本的公钥，无法确认新版本可信，因此不会下载和安装新版本；"
    "请向服务商获取配置了公钥的客户端。";

}  // namespace

ui::Menu* MainFrame::OpenMenuAt(const std::string& file, const char* button) {
  // Whatever OpenMenu returns, null included, replaces last_menu_, so LastOpenedMenu always
  // reflects the latest attempt.
  last_menu_ = OpenMenu(file, FindControl(button));
  return last_menu_;
}

void MainFrame::OpenNumberedMenu(const std::string& button) {
  // Example: "menu7" loads "menu7.xml" anchored at the button named "menu7" and is the only
  // numbered menu that gets completed afterwards.
  ui::Menu* menu = OpenMenuAt(button + ".xml", button.c_str());
  if (menu && button == "menu7") CompleteMenu7(*menu);
}

void MainFrame::CompleteMenu7(ui::Menu& menu) {
  // The sound item gets the check icon only while the switch is 1; otherwise it keeps the layout's
  // text.
  if (search_sound_.load() == 1) {
    if (ui::MenuItem* sound = menu.Find("menu7_2")) sound->SetText("{i menu_select.png}{/i}铃声提醒");
  }
  if (automatic_login_.load() == 0) {
    // With automatic login off, the item that cancels it is hidden.
    if (ui::MenuItem* auto_login = menu.Find("menu7_3")) auto_login->SetVisible(false);
  }
  // Three address rows are added: the local address, the public address from the login profile and
  // the server in use. OnMenu gives their names no action.
  menu.AddItem("内网IP:" + sotp::ZavSessionClient::LocalAddress(), "menu_help_localip");
  menu.AddItem("公网IP:" + client_.Profile().client_ip, "menu_help_internetip");
  menu.AddItem("远程IP:" + client_.CurrentServer(), "menu_help_serverip");
}

void MainFrame::OpenMessageManagementMenu() {
  ui::Menu* menu = OpenMenuAt("menu_msgmgr.xml", "mgrbtn");
  if (!menu || search_sound_.load() != 1) return;
  // The third item, index 2, is marked only when the search sound is on.
  if (ui::MenuItem* third = menu->Item(2)) third->SetText("{i checkbox_p.png}{/i} 搜索提示音");
}

void MainFrame::OpenCustomSearchMenu() {
  ui::Menu* menu = OpenMenuAt("menu_onesearch.xml", "oneSearchbtn");
  if (!menu) return;
  try {
    // Saved searches are numbered from 1 in newest-first order. Each item's tag is its row id,
    // which OnMenu hands to RunCustomSearchItem.
    int number = 1;
    for (const search_core::CustomSearchRow& row : search_core::ReadCustomSearchesNewestFirst(db_)) {
      menu->AddItem(std::to_string(number++) + "." + search_core::CustomSearchDescription(row.request),
                    "menu_csearch_item", row.id);
    }
  } catch (const CppSQLite3Exception& error) {
    // An unreadable table leaves the saved searches out.
    store::LogStoreFailure("reading the saved searches", error);
  }
  // The separator and the history submenu are added even when the saved searches could not be
  // read.
  menu->AddSeparator(search_core::kMenuSeparatorName);
  ui::MenuItem* history = menu->AddSubmenu("搜索历史", "menu_historysearch");
  if (history && history->Submenu()) FillHistoryItems(*history->Submenu());
}

void MainFrame::FillHistoryItems(ui::Menu& menu) {
  for (const search_core::HistoryMenuItem& item : search_core::HistoryMenuItems(db_)) {
    // An entry named kMenuSeparatorName becomes a separator; every other entry becomes an item
    // carrying its tag, which OnMenu hands to HistoryMenuChosen.
    if (item.name == search_core::kMenuSeparatorName) {
      menu.AddSeparator(item.name);
    } else {
      menu.AddItem(item.text, item.name, item.tag);
    }
  }
}

void MainFrame::OpenTabHistoryMenu() {
  ui::Menu* menu = OpenMenuAt("menu_temp.xml", "historylable");
  if (!menu) return;
  try {
    for (const web_tabs::TabHistoryRow& row : web_tabs::TabHistoryRows(db_)) {
      menu->AddItem(row.text, kTabHistoryItem, row.id);
    }
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading the web tab history", error);  // only the clearing item shows
  }
  menu->AddSeparator(search_core::kMenuSeparatorName);
  // The clearing item is told apart from history rows by tag 0 together with its text.
  menu->AddItem(kClearTabHistory, kTabHistoryItem, 0);
}

void MainFrame::OnTabHistoryItem(ui::Control& item) {
  try {
    // Tag 0 alone is not enough: only an item with tag 0 and the clearing text clears. Any other
    // item is looked up by its tag.
    if (item.Tag() == 0 && item.Text() == kClearTabHistory) {
      web_tabs::ClearTabHistory(db_);
      return;
    }
    const auto row = web_tabs::TabHistoryRowById(db_, item.Tag());
    // A row that is no longer stored opens nothing.
    if (row) OpenWebTab(row->text, row->url);
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading or clearing the web tab history", error);
  }
}

void MainFrame::OpenAccountMenu() {
  ui::Menu* menu = OpenMenuAt("menu_temp.xml", "usermenu");
  if (!menu) return;
  menu->AddItem("个人中心", "menu_user_usercenter");
  menu->AddItem("官方网站", "menu_user_website");
  menu->AddItem("取消自动登录", "menu_user_cancelautologin");
  menu->AddItem("注销", "menu_user_logout");
}

void MainFrame::OpenMainMenu() {
  ui::Menu* menu = OpenMenuAt("menu_temp.xml", "menubtn");
  if (!menu) return;
  menu->AddItem("配置中心...", "menu_title_setting");
  menu->AddItem("帮助中心", "menu_title_help");
  menu->AddItem("检查更新", "menu_title_update");
  menu->AddItem("关于我们...", "menu_title_about");
  menu->AddItem("退出", "menu_title_exit");
}

void MainFrame::OnMenu(ui::Control& item) {
  const std::string& name = item.Name();
  if (name == "menu_allmsg" || name == "menu_carmsg" || name == "menu_goodmsg") {
    // Example: "menu_carmsg" gives type 1 and re-watches the current city with that type.
    const int32_t type = name == "menu_allmsg" ? 0 : name == "menu_carmsg" ? 1 : 2;
    client_.CityChange(client_.Operations().WatchedCity(), type);
  } else if (name == "menu_csearch_item") {
    RunOutcome(search_core::RunCustomSearchItem(db_, static_cast<int>(item.Tag()), Scope()));
  } else if (name == "menu_mysearch") {
    RunOutcome(search_core::RunMySearch(db_, Scope()));
  } else if (name == search_core::kHistoryItemName) {
    RunOutcome(search_core::HistoryMenuChosen(db_, static_cast<int>(item.Tag()), Scope()));
  } else if (name == "menu_searchsound" || name == "menu7_2") {
    ToggleSearchSound();
  } else if (name == "menu_user_logout") {
    Logout();
  } else if (name == "menu_user_cancelautologin") {
    CancelAutomaticLogin(false);
  } else if (name == "menu7_3") {
    CancelAutomaticLogin(true);
  } else if (name == kTabHistoryItem) {
    OnTabHistoryItem(item);
  } else if (name == "menu_title_update") {
    // Without an update worker there is no package update, and the update counts as not started.
    const auto package_update =
        hooks_.update_worker ? hooks_.update_worker->package_update() : std::optional<std::string>();
    // A found package update takes precedence over the ordinary update check.
    if (package_update) {
      maintenance::HandlePackageUpdate(*this, *package_update);
    } else {
      const bool started = hooks_.update_worker && hooks_.update_worker->update_started();
      // A missing public key matters only when no update has started yet.
      if (!started && deployment::Current().update_public_key.empty()) {
        // Nothing newer can be verified, so nothing newer is installed: "already the newest
        // version" would hide that, whatever the service announced.
        ui::MessageBox(this, kUnverifiableUpdatesText, maintenance::kUpdateCaption);
      } else {
        maintenance::HandleUpdateMenu(*this, started, platform::DataFolder());
      }
    }
  } else if (name == "menu_title_exit") {
    StopAndClose();
  }
  // Items that open a window or a web link went to the window opener; the items without an
  // action do nothing.
}

void MainFrame::ToggleSearchSound() {
  // Only 1 counts as on, so any other value flips to 1. The window's switch changes even if saving
  // it fails.
  const int on = search_sound_.load() == 1 ? 0 : 1;
  search_sound_ = on;
  try {
    store::SavedAccounts(db_).SetPlaySound(client_.Account(), on == 1);
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("saving the search sound switch", error);
  }
}

void MainFrame::CancelAutomaticLogin(bool also_window) {
  try {
    // The stored account row is always changed, whichever item was chosen.
    store::SavedAccounts(db_).CancelAutomaticLogin(client_.Account());
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("cancelling the automatic login", error);
  }
  // Only menu7_3 also clears the window's switch. After the account menu's item, menu7 keeps
  // showing its cancel item until the account's switches are read again.
  if (also_window) automatic_login_ = 0;
}

void MainFrame::Logout() {
  if (ui::Control* user = FindControl("txtusername")) {
    user->SetText(kLoggedOutText);
    user->SetFixedWidth(kLabelWidth);
  }
  // The label is set to the logged-out text before the client is halted.
  client_.Halt();
  // The way back in: the login window over the main window, opened from the message loop rather
  // than from inside the menu's handler.
  Post(messages::kReopenLogin);
}

}  // namespace main_frame

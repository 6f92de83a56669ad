// The main window's initialisation in two halves: before it is first shown (labels, lists, the
// first city switch, the restored search) and when it is first shown ("windowinit": caption,
// tabs, city tree, the saved account).
#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/main_frame/display_preferences.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/message_list/message_list.h"
#include "mainwindow/popups/text_ads.h"
#include "messages/window_messages.h"
#include "places/city_list.h"
#include "search/search_core/search_panel_setting.h"
#include "service/zav_base_client.h"
#include "store/saved_accounts.h"
#include "store/store_failure.h"
#include "ui/container.h"

namespace main_frame {
namespace {

// Rows show only a six-character telephone run for accounts whose type ends in 2 or 4.
int32_t TelephoneModeOf(const std::string& user_type) {
  const char last = user_type.empty() ? '0' : user_type.back();
  return last == '2' || last == '4' ? 1 : 0;
}

}  // namespace

void MainFrame::InitWindow() {
  if (ui::Control* notify = FindControl("txtcurcitynotify")) notify->SetText("{f 微软雅黑 13}城市(区号){/f}");
  if (ui::Control* counter = FindControl("txtsearchcounter")) {
    counter->SetText(feed_router_.Label(feed::FeedKind::kSearch));
  }
  {
    std::lock_guard lock(mutex_);
    self_ = Handle();
  }
  auto* master = Find<message_list::CMessageListUI>("Master");
  if (master) {
    master->SetKeywords(ReadHighlightKeywords(db_));
    master->SetShowPrefix(false);
  }
  const service::AccountProfile profile = client_.Profile();
  // The window opens after the login reply it would name the account for.
  if (ui::Control* user = FindControl("txtusername"); user && client_.LoggedIn()) {
    user->SetText(profile.account);
    user->SetFixedWidth(100);
  }
  ApplyAccount();

  client_.WatchAfterLogin(profile.default_city);
  RestoreLastSearch();
  StartPopupAdvertsOnce();
  Post(messages::kReloadDisplayPreferences);
}

void MainFrame::OnWindowInit() {
  if (auto* caption = Find<popups::CTextAdElementUI>("title_text")) {
    caption->SetFontSize(12);
    caption->SetText("rura");
    caption->SetTextColor(0xFFFFFFFF);
    caption->SetAttribute("hottextcolor", "#FFFFFFFF");
    caption->SetLink("");  // a caption, not a link
  }
  tab_bar_ = Find<ui::Container>("TabCtrl");
  pages_ = Find<ui::TabLayout>("switch");
  if (auto* tree = Find<city_tree::GameListUI>("gamelist"))
    city_tree::BuildCityTree(*tree, places::CCityList());
  was_maximised_ = IsMaximized();
}

void MainFrame::ApplyAccount() {
  const service::AccountProfile profile = client_.Profile();
  applied_account_ = profile.account;
  const int32_t telephone_mode = TelephoneModeOf(profile.user_type);
  for (const char* name : {"Master", "Search"}) {
    if (auto* list = Find<message_list::CMessageListUI>(name)) {
      list->SetTelephoneMode(telephone_mode);
      list->Invalidate();
    }
  }
  ReadSavedAccount(profile.account);
}

void MainFrame::ReadSavedAccount(const std::string& account) {
  // Logging in again after a reconnection is the login session's; the window keeps only the
  // account's menu switches. Without a row of the account both are off.
  automatic_login_ = 0;
  search_sound_ = 0;
  try {
    const std::optional<store::SavedAccount> row = store::SavedAccounts(db_).Find(account);
    if (!row) return;
    automatic_login_ = row->auto_login ? 1 : 0;
    search_sound_ = row->isplaysound;
  } catch (const CppSQLite3Exception& e) {
    store::LogStoreFailure("reading the saved account's switches", e);
  }
}

}  // namespace main_frame

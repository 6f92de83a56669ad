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
#include "store/config_store.h"
#include "ui/container.h"

namespace mainframe {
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
  auto* results = Find<message_list::CMessageListUI>("Search");
  if (master) {
    master->SetKeywords(ReadHighlightKeywords(store::ConfigDB()));
    master->SetShowPrefix(false);
  }
  const service::AccountProfile profile = client_.Profile();
  // The window opens after the login reply it would name the account for.
  if (ui::Control* user = FindControl("txtusername"); user && client_.LoggedIn()) {
    user->SetText(profile.account);
    user->SetFixedWidth(100);
  }
  const int32_t telephone_mode = TelephoneModeOf(profile.user_type);
  if (master) master->SetTelephoneMode(telephone_mode);
  if (results) results->SetTelephoneMode(telephone_mode);

  client_.CityChange(profile.default_city, 0);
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
  if (auto* tree = Find<citytree::GameListUI>("gamelist"))
    citytree::BuildCityTree(*tree, places::CCityList());
  ReadSavedAccount();
  was_maximised_ = IsMaximized();
}

void MainFrame::ReadSavedAccount() {
  try {
    CppSQLite3Query q = store::ConfigDB().execQuery("select * from Account_tbl order by id desc");
    if (q.eof()) return;
    // Logging in again after a reconnection is the login session's; the window keeps only its
    // menu switches.
    automatic_login_ = q.getIntField("isautologin");
    search_sound_ = q.getIntField("isplaysound");
  } catch (const CppSQLite3Exception&) {
    // Without a readable row both switches stay 0.
  }
}

}  // namespace mainframe

// The main window's buttons and menus through real clicks: quick search and its history, the
// notice-type menu, the telephone toggle, "我的发布", the caption menus, the saved account's
// switches, display preferences and highlight keywords.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <fstream>

#include "deployment/settings.h"
#include "main_frame_fixture.h"
#include "messages/window_messages.h"
#include "platform/folders.h"
#include "store/config_store.h"
#include "store/saved_accounts.h"
#include "ui/controls/combo.h"
#include "ui/menu.h"
#include "ui/testing/native.h"

namespace mainframe_test {
namespace {

struct HistoryRow {
  int id;
  std::string city, key1;
};
std::vector<HistoryRow> History(CppSQLite3DB& db) {
  std::vector<HistoryRow> rows;
  for (auto q = db.execQuery("select * from History_tbl order by id desc"); !q.eof(); q.nextRow()) {
    rows.push_back({q.getIntField("id"), q.getStringField("city"), q.getStringField("key1")});
  }
  return rows;
}

// The "menu" notification of an item, as choosing it raises (for items not shown on screen).
ui::Notification MenuChosen(ui::Control* item) {
  ui::Notification n;
  n.type = "menu";
  n.sender = item;
  return n;
}

TEST_F(MainFrameTest, QuickSearchHistoryNoticeTypesAndTelephoneToggle) {
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  auto* results = List(w, "Search");
  ASSERT_TRUE(app_.WaitFor([&] { return w->CityCount() > 0; }));

  ASSERT_TRUE(w.Click("stsearchbtn"));
  EXPECT_TRUE(app_.dialogs().Said("请输入搜索内容"));

  // Pieces split at spaces, searched in the watched city, recorded and summarised.
  ASSERT_TRUE(w.Type("stsearchedt", "钢材  水泥 "));
  ASSERT_TRUE(w.Click("stsearchbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(6).size() == 1; }));
  ASSERT_TRUE(app_.WaitFor([&] { return results->Announced() == w->SearchCount(); }));
  EXPECT_TRUE(w.Find("searchpanle")->IsVisible());
  EXPECT_EQ(w.Find("txtsearchnotify")->Text(), "在[北京]中搜索即时信息[钢材|水泥]");
  EXPECT_EQ(w.Find("stsearchedt")->Text(), "钢材 水泥");
  EXPECT_EQ(results->Keywords(), (std::vector<std::string>{"钢材", "水泥"}));
  ASSERT_FALSE(History(db_).empty());
  EXPECT_EQ(History(db_).front().city, "北京");
  EXPECT_EQ(History(db_).front().key1, "钢材|水泥");

  // Too soon after the last one; five seconds later a text with a quote goes through.
  w.Find("stsearchedt")->SetText("老王's 货");
  ASSERT_TRUE(w.Click("stsearchbtn"));
  EXPECT_TRUE(app_.dialogs().Said("请不要频繁搜索。"));
  EXPECT_EQ(History(db_).size(), 1u);
  tick_ += 5000;
  ASSERT_TRUE(w.Click("stsearchbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(6).size() == 2; }));
  ASSERT_EQ(History(db_).size(), 2u);
  EXPECT_EQ(History(db_).front().key1, "老王's|货");

  // The history menu runs its newest item again and moves it to the top.
  ASSERT_TRUE(w.Click("researchbtn"));
  ui::Menu* menu = w->LastOpenedMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Count(), 4u);  // two rows, the separator, "清空历史记录"
  EXPECT_EQ(menu->Item(0)->Text(), "[北京] 老王's|货");
  const int older_id = History(db_).back().id;
  ASSERT_TRUE(ui::testing::ChooseMenuItem(menu, "menu_research_item"));
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(6).size() == 3; }));
  ASSERT_EQ(History(db_).size(), 2u);
  EXPECT_EQ(History(db_).front().key1, "老王's|货");
  EXPECT_EQ(History(db_).back().id, older_id);

  // The drop-down beside the bar holds the searches, newest first; choosing one fills the bar.
  auto* combo = w.Find<ui::Combo>("keywordcmb");
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->Count(), 3);
  EXPECT_EQ(combo->ItemText(2), "清除历史记录...");
  combo->SelectItem(1);
  EXPECT_EQ(w.Find("stsearchedt")->Text(), "钢材 水泥");

  // The notice-type menu switches the watched city's feed to freight notices.
  const size_t switches = watcher_.Calls(3).size();
  ASSERT_TRUE(w.Click("menumsgbtn"));
  ASSERT_NE(w->LastOpenedMenu(), nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_carmsg"));
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(3).size() == switches + 1; }));
  EXPECT_EQ(client_->Operations().WatchedType(), 1);
  ASSERT_TRUE(app_.WaitFor([&] { return master->Announced() == w->CityCount(); }));
  ASSERT_TRUE(app_.WaitFor([&] {
    const auto* row = master->RowAt(master->SlotCount() - 1);
    return row && row->TypeID == 1;
  }));

  // The telephone toggle acts on both lists.
  ASSERT_TRUE(w.Click("encryptbtn"));
  EXPECT_EQ(w.Find("encryptbtn")->Text(), "显示电话");
  EXPECT_FALSE(master->ShowTelephone());
  EXPECT_FALSE(results->ShowTelephone());
  ASSERT_TRUE(w.Click("encryptbtn"));
  EXPECT_EQ(w.Find("encryptbtn")->Text(), "隐藏电话");
  EXPECT_TRUE(master->ShowTelephone() && results->ShowTelephone());

  // "我的发布" lists the user's own notices; live hits of the earlier search no longer mix in.
  ASSERT_TRUE(w.Click("mysendbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return !watcher_.Calls(22).empty(); }));
  EXPECT_EQ(w.Find("txtsearchnotify")->Text(), "我的发布");
  Drain(w);
  const int32_t own = w->SearchCount();
  w->ResponseArrived(Notice(12, -1, "不该出现的结果"));
  Drain(w);
  EXPECT_EQ(w->SearchCount(), own);

  // Closing the panel hides it and forgets it for the next start.
  ASSERT_TRUE(w.Click("closesearchbtn"));
  EXPECT_FALSE(w.Find("searchpanle")->IsVisible());
  auto q = db_.execQuery("select setvalue from Setting2_tbl where setname='ShowSearchPanel'");
  EXPECT_EQ(q.getStringField(0), "false");
}

TEST_F(MainFrameTest, CaptionMenusAndTheSavedAccountsSwitches) {
  store::SavedAccounts(db_).SaveLogin("demo", "demo", true, false);
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  EXPECT_FALSE(w->AutomaticLoginOn());

  // menu7: automatic login is off, so its item is hidden; three address items are appended.
  ASSERT_TRUE(w.Click("menu7"));
  ui::Menu* menu = w->LastOpenedMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->Find("menu7_3")->IsVisible());
  ASSERT_NE(menu->Find("menu_help_serverip"), nullptr);
  EXPECT_EQ(menu->Find("menu_help_serverip")->Text(), "远程IP:127.0.0.1");
  ASSERT_NE(menu->Find("menu_help_localip"), nullptr);
  EXPECT_EQ(menu->Find("menu_help_localip")->Text().rfind("内网IP:", 0), 0u);
  ASSERT_NE(menu->Find("menu_help_internetip"), nullptr);

  // The ring item turns the search sound on and stores it for the account.
  ASSERT_TRUE(ui::testing::ChooseMenuItem(menu, "menu7_2"));
  EXPECT_TRUE(w->SearchSoundOn());
  EXPECT_EQ(db_.execScalar("select isplaysound from Account_tbl where username='demo'"), 1);
  ASSERT_TRUE(w.Click("menu7"));
  EXPECT_EQ(w->LastOpenedMenu()->Find("menu7_2")->Text(), "{i menu_select.png}{/i}铃声提醒");
  w->LastOpenedMenu()->Close();

  // A web-link item opens its deployment address.
  ASSERT_TRUE(w.Click("menu2"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu2_6"));
  ASSERT_EQ(opened_urls_.size(), 1u);
  EXPECT_EQ(opened_urls_[0], deployment::Current().links.at("menu2_6"));

  // The main menu's update check without a newer client: with a key to verify one, the client
  // is the newest; without, it says that nothing newer can be verified, not that it is the newest.
  for (const bool with_key : {true, false}) {
    SCOPED_TRACE(with_key);
    deployment::Settings settings = deployment::Current();
    settings.update_public_key = with_key ? std::string(64, 'a') : std::string();
    deployment::Install(settings);
    app_.dialogs().Clear();
    ASSERT_TRUE(w.Click("menubtn"));
    ASSERT_EQ(w->LastOpenedMenu()->Count(), 5u);
    ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_title_update"));
    EXPECT_EQ(app_.dialogs().Said("您当前使用的软件已经是最新版本。"), with_key);
    EXPECT_EQ(app_.dialogs().Last().text.find("没有配置验证新版本的公钥") != std::string::npos, !with_key)
        << app_.dialogs().Last().text;
  }

  // Web tab history: listed newest first; clearing empties the table.
  db_.execDML("insert into TabHistory_tbl (appid,text,url) values (1,'官方网站','http://a/')");
  db_.execDML("insert into TabHistory_tbl (appid,text,url) values (2,'物流资讯','http://b/')");
  ASSERT_TRUE(w.Click("historylable"));
  ASSERT_EQ(w->LastOpenedMenu()->Count(), 4u);
  EXPECT_EQ(w->LastOpenedMenu()->Item(0)->Text(), "物流资讯");
  ASSERT_TRUE(w->LastOpenedMenu()->Item(3)->Text() == "清除历史记录");
  w->SendNotify(MenuChosen(w->LastOpenedMenu()->Item(3)));
  EXPECT_EQ(db_.execScalar("select count(*) from TabHistory_tbl"), 0);
  ASSERT_TRUE(w.Click("historylable"));
  EXPECT_EQ(w->LastOpenedMenu()->Count(), 2u);
  w->LastOpenedMenu()->Close();

  // The account menu: cancel automatic login, then log out.
  db_.execDML("update Account_tbl set isautologin=1 where username='demo'");
  ASSERT_TRUE(w.Click("usermenu"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_user_cancelautologin"));
  EXPECT_EQ(db_.execScalar("select isautologin from Account_tbl where username='demo'"), 0);
  ASSERT_TRUE(w.Click("usermenu"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_user_logout"));
  EXPECT_EQ(w.Find("txtusername")->Text(), "未登录");
  EXPECT_EQ(client_->ClientStateOf(), sotp::kClientStopped);
  EXPECT_FALSE(client_->LoggedIn());
  // Logging out leads back to the login window over the main window.
  ASSERT_TRUE(app_.WaitFor([&] { return login_windows_ == 1; }));
  Drain(w);
  EXPECT_EQ(w.Find("txtusername")->Text(), "未登录");
}

// Enter in the quick-search bar runs the search its button runs.
TEST_F(MainFrameTest, EnterInTheQuickSearchBarRunsTheSearch) {
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  ASSERT_TRUE(app_.WaitFor([&] { return w->CityCount() > 0; }));
  ASSERT_TRUE(w.Type("stsearchedt", "钢材"));
  ASSERT_TRUE(w.Press("stsearchedt", ui::KeyEvent::Key::kReturn));
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(6).size() == 1; }));
  EXPECT_TRUE(w.Find("searchpanle")->IsVisible());
  EXPECT_EQ(w.Find("txtsearchnotify")->Text(), "在[北京]中搜索即时信息[钢材]");
  EXPECT_EQ(History(db_).front().key1, "钢材");
}

TEST_F(MainFrameTest, DisplayPreferencesAndHighlightKeywordsReachTheLists) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  auto* results = List(w, "Search");
  // Initialisation applies the stored row (a new store's defaults).
  ASSERT_TRUE(app_.WaitFor([&] { return w->AppliedPreferences().font_size == 20; }));
  EXPECT_EQ(master->Display().keyword_colour, 0xFF0000u);
  EXPECT_EQ(results->Display().font_face, "宋体");
  const uint32_t alpha = w.Find("rightpanel")->BkColor() & 0xFF000000u;
  EXPECT_EQ(w.Find("rightpanel")->BkColor(), alpha | 13289927u);

  db_.execDML("update Setting_tbl set kwcolor=255, fontsize=24, backcolor=65280");
  ASSERT_TRUE(w->Handle().Post(messages::kWindowMessage, messages::kReloadDisplayPreferences));
  ASSERT_TRUE(app_.WaitFor([&] { return master->Display().font_size == 24; }));
  EXPECT_EQ(master->Display().keyword_colour, 0x0000FFu);
  EXPECT_EQ(results->Display().keyword_colour, 0x0000FFu);
  EXPECT_EQ(w.Find("rightpanel")->BkColor(), alpha | 0x00FF00u);

  // Highlight keywords go to the city feed only.
  db_.execDML("insert into Highkey_tbl (keyword) values ('吨')");
  db_.execDML("insert into Highkey_tbl (keyword) values ('高栏')");
  results->SetKeywords({"搜索词"});
  ASSERT_TRUE(w->Handle().Post(messages::kWindowMessage, messages::kReloadHighlightKeywords));
  ASSERT_TRUE(app_.WaitFor([&] { return master->Keywords().size() == 2; }));
  EXPECT_EQ(master->Keywords(), (std::vector<std::string>{"吨", "高栏"}));
  EXPECT_EQ(results->Keywords(), (std::vector<std::string>{"搜索词"}));
}

TEST_F(MainFrameTest, PanelsScrollButtonsAndTheSearchPanelSize) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  const auto& links = deployment::Current().links;
  // The advert panels get their browsers when first shown, each once, for its own address.
  ASSERT_TRUE(w.Click("leftvisiblebtn"));
  EXPECT_FALSE(w.Find("leftpanel")->IsVisible());
  EXPECT_TRUE(w.Find("WebRightAd")->IsVisible());
  EXPECT_EQ(w.Find("leftvisiblebtn")->Text(), "<<");
  EXPECT_EQ(w.Find("leftvisiblebtn")->ToolTip(), "显示左边栏");
  EXPECT_EQ(advert_addresses_, (std::vector<std::string>{links.at("webadside")}));
  ASSERT_TRUE(w.Click("leftvisiblebtn"));
  EXPECT_TRUE(w.Find("leftpanel")->IsVisible());
  EXPECT_EQ(w.Find("leftvisiblebtn")->Text(), ">>");

  ASSERT_TRUE(w.Click("switchwebad"));
  EXPECT_TRUE(w.Find("panelwebad")->IsVisible() && w.Find("webadleft")->IsVisible() &&
              w.Find("webadright")->IsVisible());
  ASSERT_TRUE(w.Click("switchwebad"));
  EXPECT_FALSE(w.Find("panelwebad")->IsVisible() || w.Find("webadleft")->IsVisible() ||
               w.Find("webadright")->IsVisible());
  ASSERT_TRUE(w.Click("switchwebad"));
  ASSERT_TRUE(w.Click("leftvisiblebtn"));
  EXPECT_EQ(advert_addresses_,
            (std::vector<std::string>{links.at("webadside"), links.at("webadleft"), links.at("webadright")}));
  EXPECT_EQ(w.Find<ui::Container>("webadleft")->Count(), 1u);
  EXPECT_EQ(w.Find<ui::Container>("WebRightAd")->Count(), 1u);
  ASSERT_TRUE(w.Click("leftvisiblebtn"));

  ASSERT_TRUE(w.Click("showsearchbtn"));
  EXPECT_TRUE(w.Find("searchpanle")->IsVisible());
  ASSERT_TRUE(w.Click("maxsearchbtn"));
  EXPECT_FALSE(w.Find("Master")->IsVisible());
  ASSERT_TRUE(w.Click("maxsearchbtn"));
  EXPECT_TRUE(w.Find("Master")->IsVisible());
  EXPECT_EQ(w.Find("searchpanle")->FixedHeight(), 300);

  // Scrolling a long feed: the oldest end, then back to the newest notice.
  auto* master = List(w, "Master");
  w->ResponseArrived(Reply(3, 0, {sotp::zavParameter::Int("MsgCount", 500)}));
  ASSERT_TRUE(app_.WaitFor([&] { return master->Announced() == 500 && master->View().scroll_range > 0; }));
  ASSERT_TRUE(w.Click("nextpage"));
  EXPECT_EQ(master->View().first_displayed_row, master->View().scroll_range);
  ASSERT_TRUE(w.Click("prevline"));
  EXPECT_LT(master->View().first_displayed_row, master->View().scroll_range);
  ASSERT_TRUE(w.Click("prevpage"));
  EXPECT_EQ(master->View().first_displayed_row, 0);

  // The window buttons show maximise or restore for the state the window is in.
  ASSERT_FALSE(w->IsMaximized());
  ASSERT_TRUE(w.Find("maxbtn")->IsVisible());
  ASSERT_TRUE(w.Click("maxbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return w->IsMaximized(); }));
  EXPECT_FALSE(w.Find("maxbtn")->IsVisible());
  EXPECT_TRUE(w.Find("restorebtn")->IsVisible());
  ASSERT_TRUE(w.Click("restorebtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return !w->IsMaximized(); }));
  EXPECT_TRUE(w.Find("maxbtn")->IsVisible());
  EXPECT_FALSE(w.Find("restorebtn")->IsVisible());
  // Maximised and restored by other means (the window system, the caption), they follow too.
  w->Maximize();
  ASSERT_TRUE(
      app_.WaitFor([&] { return !w.Find("maxbtn")->IsVisible() && w.Find("restorebtn")->IsVisible(); }));
  w->Restore();
  ASSERT_TRUE(
      app_.WaitFor([&] { return w.Find("maxbtn")->IsVisible() && !w.Find("restorebtn")->IsVisible(); }));

  // Escape does not close the main window.
  ASSERT_TRUE(w.Press("stsearchedt", ui::KeyEvent::Key::kEscape));
  EXPECT_TRUE(w->IsCreated());
  EXPECT_TRUE(closed_.empty());
}

TEST_F(MainFrameTest, CustomisedSearchMenuListsAndRunsSavedSearches) {
  db_.execDML(
      "insert into CustomSearch_tbl (type,city,key1,key2) values (1,'北京','平板车,冷藏车','整车;急走')");
  db_.execDML("insert into CustomSearch_tbl (type,city,key1,key2) values (0,'北京','高栏','')");
  db_.execDML("insert into History_tbl (type,city,key1,key2) values (0,'保定','钢材','')");
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();

  ASSERT_TRUE(w.Click("oneSearchbtn"));
  ui::Menu* menu = w->LastOpenedMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Count(), 4u);  // two saved searches, the separator, the history submenu
  EXPECT_EQ(menu->Item(0)->Text(), "1.在[北京]中搜索[高栏]+[]");
  EXPECT_EQ(menu->Item(1)->Text(), "2.在[北京]中搜索[平板车|冷...]+[整车+急走]");
  ui::MenuItem* history = menu->Find("menu_historysearch");
  ASSERT_NE(history, nullptr);
  ASSERT_NE(history->Submenu(), nullptr);
  EXPECT_EQ(history->Submenu()->Item(0)->Text(), "[保定] 钢材");

  // Choosing the second runs it and records it in the history.
  w->SendNotify(MenuChosen(menu->Item(1)));
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(6).size() == 1; }));
  EXPECT_EQ(client_->Operations().LastSearchKeyWord1(), "平板车,冷藏车");
  EXPECT_EQ(client_->Operations().LastSearchType(), 1);
  EXPECT_EQ(History(db_).front().key1, "平板车,冷藏车");
  // The whole line is in the label's tooltip; at the window's first size (800 x 800) the label
  // is narrower than the line, so it shows what fits, cut after a word with "…".
  const std::string line = "在[北京]中搜索货源信息[平板车,冷...]+[整车;急走]";
  ui::Control* label = w.Find("txtsearchnotify");
  EXPECT_EQ(label->ToolTip(), line);
  const std::string shown = label->Text();
  ASSERT_TRUE(shown.ends_with("…")) << shown;
  const std::string kept = shown.substr(0, shown.size() - std::string("…").size());
  EXPECT_TRUE(line.starts_with(kept)) << shown;
  EXPECT_TRUE(kept.ends_with("]") || kept.ends_with(",") || kept.ends_with("+") || kept.ends_with("中搜索"))
      << shown;
  // Drawn whole: no glyph runs into the label's right edge, where it would be clipped mid-character.
  const QImage picture = ui::testing::WidgetOf(label)->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  const QRgb background = picture.pixel(picture.width() - 1, 0);
  int inked = 0;
  for (int x = picture.width() - 2; x < picture.width(); ++x) {
    for (int y = 0; y < picture.height(); ++y) inked += picture.pixel(x, y) != background;
  }
  EXPECT_EQ(inked, 0) << shown;
}

TEST_F(MainFrameTest, StartRestoresTheNewestSearchWhenThePanelWasShown) {
  db_.execDML("insert into History_tbl (type,city,key1,key2) values (0,'上海','旧的','')");
  db_.execDML("insert into History_tbl (type,city,key1,key2) values (2,'北京','冷藏车','')");
  db_.execDML("update Setting2_tbl set setvalue='true' where setname='ShowSearchPanel'");
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(6).size() == 1; }));
  EXPECT_EQ(client_->Operations().LastSearchKeyWord1(), "冷藏车");
  EXPECT_EQ(client_->Operations().LastSearchType(), 2);
  EXPECT_TRUE(w.Find("searchpanle")->IsVisible());
  EXPECT_EQ(w.Find("txtsearchnotify")->Text(), "在[北京]中搜索车源信息[冷藏车]");
  EXPECT_EQ(History(db_).size(), 2u);  // a restored search is not recorded again
}

TEST_F(MainFrameTest, ForcedUpdateLeavesTheRestartLockAndCloses) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  w->ForcedUpdate();  // as the update thread calls it
  ASSERT_TRUE(app_.WaitFor([&] { return !closed_.empty(); }));
  EXPECT_EQ(closed_, std::vector<int>{1});
  EXPECT_TRUE(app_.dialogs().Said("发现有新版本的客户端，软件将立即升级并重启！"));
  std::ifstream lock(platform::DataFolder() / "restart.lock");
  std::string content;
  std::getline(lock, content);
  EXPECT_EQ(content, "lock");
  EXPECT_EQ(client_->ClientStateOf(), sotp::kClientStopped);
}

// Keyboard alone: Tab from the quick search reaches the city tree and the feed, the feed shows a
// focus mark, the arrow keys move among its rows, and Return opens the detail of the keyed row.
TEST_F(MainFrameTest, TabFromTheQuickSearchReachesTheFeedAndReturnOpensTheKeyedNotice) {
  auto w = OpenWithTheNewestNoticePainted();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  ASSERT_TRUE(app_.WaitFor([&] { return master->PaintedRows().size() >= 2; }));
  QWidget* feed = ui::testing::WidgetOf(master);
  QWidget* tree = ui::testing::WidgetOf(w.Find("gamelist"));
  QWidget* search = ui::testing::WidgetOf(w.Find("stsearchedt"));
  w->Activate();
  search->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(app_.WaitFor([&] { return QApplication::focusWidget() == search; }));

  bool tree_reached = false;
  for (int tabs = 0; tabs < 200 && QApplication::focusWidget() != feed; ++tabs) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    tree_reached = tree_reached || QApplication::focusWidget() == tree;
    ASSERT_NE(QApplication::focusWidget(), nullptr);
  }
  ASSERT_EQ(QApplication::focusWidget(), feed);
  for (int tabs = 0; tabs < 200 && !tree_reached; ++tabs) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    tree_reached = QApplication::focusWidget() == tree;
  }
  EXPECT_TRUE(tree_reached);
  tree->setFocus(Qt::TabFocusReason);
  feed->setFocus(Qt::TabFocusReason);

  // The focus mark: the feed's picture differs from the one it has without the focus.
  const QImage focused = feed->grab().toImage();
  search->setFocus(Qt::TabFocusReason);
  const QImage unfocused = feed->grab().toImage();
  EXPECT_NE(focused, unfocused);
  feed->setFocus(Qt::TabFocusReason);

  // Down once: the second row shown is keyed; Return opens its notice.
  const int32_t second = master->PaintedRows()[1].slot;
  QTest::keyClick(feed, Qt::Key_Down);
  QTest::keyClick(feed, Qt::Key_Down);
  QTest::keyClick(feed, Qt::Key_Up);
  // The accessibility bus is told which row is keyed.
  EXPECT_FALSE(master->AccessibleItemAt(0).keyed);
  EXPECT_TRUE(master->AccessibleItemAt(1).keyed);
  std::string opened;
  app_.dialogs().OnModal([&](ui::Window& child) {
    opened = child.ClassName();
    return 0;
  });
  QTest::keyClick(feed, Qt::Key_Return);
  ASSERT_TRUE(app_.WaitFor([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, "DetailDialog");
  EXPECT_EQ(master->ActivatedRow(), master->RowAt(second));
}

}  // namespace
}  // namespace mainframe_test

// Opening web tabs in a window with the main window's tab bar and pages, with browsers that
// record what the navigation bar asks of them: where tabs and pages go, the tab history, the
// navigation bar, and a missing tab bar, pages or sub-layout.
#include "mainwindow/web_tabs/web_tab_opener.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/tab_bar/option_ui_a.h"
#include "mainwindow/tab_bar/tab_bar.h"
#include "mainwindow/web_tabs/core/tab_history.h"
#include "mainwindow/web_tabs/ie_browser_ui.h"
#include "mainwindow/web_tabs/web_browser.h"
#include "store/config_store.h"
#include "ui/skin_folder.h"
#include "ui/testing/app.h"

namespace web_tabs {
namespace {

// The tab bar holds the feed's option, a spacer and the history button, so web tabs go between
// index 1 and the last two items. The TabLayout starts with only the feed page at index 0.
constexpr char kTabsLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="700,420">
  <Font id="0" name="宋体" size="12" default="true"/>
  <VerticalLayout>
    <HorizontalLayout name="TabCtrl" height="38">
      <Option name="mainopt" group="switchTab" selected="true" width="90" text="信息大厅"/>
      <Control/>
      <Button name="historylable" text="最近浏览" width="70"/>
    </HorizontalLayout>
    <TabLayout name="switch">
      <Label name="feedpage" text="信息页"/>
    </TabLayout>
  </VerticalLayout>
</Window>)";

// What each browser was asked, as "<homepage> <command>".
using CommandLog = std::vector<std::string>;

// A browser control that only logs each navigation command with its homepage, so a test can see
// whose browser a button reached.
class RecordingBrowser : public ui::Control, public BrowserCommands {
 public:
  explicit RecordingBrowser(CommandLog& log) : ui::Control("WebBrowser"), log_(log) {}
  void GoBack() override { Record("back"); }
  void GoForward() override { Record("forward"); }
  void Reload() override { Record("reload"); }
  void Stop() override { Record("stop"); }

 protected:
  // It reports homepage and autonavi as applied, so the opener's values can be read back through
  // Attribute. Other names go to the base control.
  ui::AttributeStatus SetAttr(const std::string& name, const std::string& value) override {
    if (name == "homepage" || name == "autonavi") return ui::AttributeStatus::kApplied;
    return ui::Control::SetAttr(name, value);
  }

 private:
  void Record(const std::string& command) { log_.push_back(Attribute("homepage") + " " + command); }
  CommandLog& log_;
};

// Handles the tabs' and the navigation bars' notifications as the main window does.
class TabsWindow : public ui::Window {
 public:
  // It writes the layout into the current skin folder before the window is made, so LayoutFile can
  // find it there.
  TabsWindow() { std::ofstream(ui::CurrentSkinFolder() / "webtabs_test.xml") << kTabsLayout; }
  std::string ClassName() const override { return "TabsWindow"; }
  std::string LayoutFile() const override { return "webtabs_test.xml"; }
  // windowinit caches the tab bar and pages; the other branches dereference them and rely on it
  // having come first. A click goes only to the page that owns its sender, so a navigation button
  // drives its own page's browser.
  void Notify(const ui::Notification& n) override {
    if (n.type == "windowinit") {
      tab_bar = Find<ui::Container>("TabCtrl");
      pages = Find<ui::TabLayout>("switch");
    } else if (n.type == "selectchanged" && n.sender) {
      tab_bar::OnTabSelectChanged(*tab_bar, *pages, *n.sender);
    } else if (n.type == tab_bar::kCloseOptionNotification && n.sender) {
      tab_bar::OnCloseOption(*tab_bar, *pages, *n.sender);
    } else if (n.type == "click" && n.sender) {
      if (CIEBrowserUI* page = PageOf(n.sender)) page->HandleClick(*n.sender);
    }
  }
  ui::Container* tab_bar = nullptr;
  ui::TabLayout* pages = nullptr;
};

// Each test gets a config store with an empty tab history and a new TabsWindow.
class WebTabOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = store::OpenConfigStore(db_, app_.DataFolder(), [](auto&, auto&) {});
    ASSERT_EQ(opened.status, store::OpenStatus::Ready);
    db_.execDML("delete from TabHistory_tbl");
    w_ = std::make_unique<ui::testing::WindowDriver<TabsWindow>>(app_.Open<TabsWindow>());
    ASSERT_TRUE(*w_);
  }
  void TearDown() override {
    // The window goes first, then the store the tests hand to the opener.
    w_.reset();
    db_.close();
  }

  TabsWindow& W() { return w_->window(); }
  // The skin folder is where the browser's sub-layout is looked up. The sub-layout test deletes it
  // there.
  WebTabPlace Place() { return {W().tab_bar, W().pages, ui::CurrentSkinFolder()}; }
  WebTabOutcome Open(const std::string& title, const std::string& address) {
    // Each browser the opener makes logs into the shared log_.
    return OpenOrSelectWebTab(Place(), db_, identity_, title, address,
                              [this] { return std::make_unique<RecordingBrowser>(log_); });
  }
  std::vector<std::string> TabTitles() {
    std::vector<std::string> titles;
    // The loop skips the feed option at index 0 and the spacer and history button at the end. With
    // two web tabs, Count is 5 and i runs over 1 and 2.
    for (size_t i = 1; i + 2 < W().tab_bar->Count(); ++i) titles.push_back(W().tab_bar->ItemAt(i)->Text());
    return titles;
  }
  std::vector<std::string> HistoryTitles() {
    std::vector<std::string> titles;
    for (const TabHistoryRow& row : TabHistoryRows(db_)) titles.push_back(row.text);
    return titles;
  }
  CIEBrowserUI* PageAt(size_t index) { return dynamic_cast<CIEBrowserUI*>(W().pages->ItemAt(index)); }
  // A tab counts as selected only when its option is checked and the pages show the same index.
  bool Selected(size_t index) {
    ui::Option* option = tab_bar::OptionOfTab(W().tab_bar->ItemAt(index));
    return option && option->IsChecked() && W().pages->CurSel() == static_cast<int>(index);
  }

  CppSQLite3DB db_;  // the test's own store, handed to the window
  ui::testing::App app_;
  std::unique_ptr<ui::testing::WindowDriver<TabsWindow>> w_;
  // The opener fills the address placeholders from this identity: KT_SESSIONID becomes S77 and
  // KT_USERID becomes 5, as the homepage checks show.
  PageIdentity identity_{"S77", 5, "demo", "demo"};
  CommandLog log_;
};

TEST_F(WebTabOpenerTest, NewTabsGoAfterTheFeedNewestFirstAndAreRemembered) {
  // A title listed in MyApp_tbl gives its appid to the history row. Titles that are not listed get
  // 0.
  db_.execDML("insert into MyApp_tbl (appid,text) values (12,'物流资讯')");
  ASSERT_EQ(Open("官方网站", "http://w/portal?uid=KT_USERID"), WebTabOutcome::kOpened);
  ASSERT_EQ(Open("物流资讯", "http://w/news?sid=KT_SESSIONID"), WebTabOutcome::kOpened);

  // Each new tab goes in at index 1 and pushes the older ones right.
  EXPECT_EQ(TabTitles(), (std::vector<std::string>{"物流资讯", "官方网站"}));
  auto* tab = W().tab_bar->ItemAt(1);
  EXPECT_EQ(tab->LayoutInfo().max_width, kWebTabMaxWidth);
  EXPECT_EQ(tab->FixedHeight(), kWebTabHeight);
  EXPECT_TRUE(Selected(1));
  // Each page sits at its tab's index, its browser given the address with the user filled in.
  ASSERT_TRUE(PageAt(1) && PageAt(2));
  // The browser gets the address with its placeholders filled in, while the history rows below
  // keep them.
  EXPECT_EQ(PageAt(1)->Browser()->Attribute("homepage"), "http://w/news?sid=S77");
  EXPECT_EQ(PageAt(2)->Browser()->Attribute("homepage"), "http://w/portal?uid=5");
  EXPECT_EQ(PageAt(1)->Browser()->Attribute("autonavi"), "true");

  // The history keeps the addresses as given, newest first, with the appid of a known title.
  const auto rows = TabHistoryRows(db_);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "物流资讯");
  EXPECT_EQ(rows[0].appid, 12);
  EXPECT_EQ(rows[0].url, "http://w/news?sid=KT_SESSIONID");
  EXPECT_EQ(rows[1].text, "官方网站");
  EXPECT_EQ(rows[1].appid, 0);
  EXPECT_EQ(rows[1].url, "http://w/portal?uid=KT_USERID");
}

// Opening a title that is already open selects it at its current index, 2 here. It keeps the same
// page object and adds no history row.
TEST_F(WebTabOpenerTest, AnOpenTitleIsSelectedWithoutANewRow) {
  ASSERT_EQ(Open("官方网站", "http://w/portal"), WebTabOutcome::kOpened);
  ASSERT_EQ(Open("物流资讯", "http://w/news"), WebTabOutcome::kOpened);
  const auto before = TabHistoryRows(db_);
  ui::Control* portal_page = W().pages->ItemAt(2);

  EXPECT_EQ(Open("官方网站", "http://w/portal"), WebTabOutcome::kSelected);
  EXPECT_EQ(TabTitles(), (std::vector<std::string>{"物流资讯", "官方网站"}));
  EXPECT_EQ(W().pages->Count(), 3u);
  EXPECT_TRUE(Selected(2));
  EXPECT_EQ(W().pages->ItemAt(2), portal_page);
  EXPECT_EQ(TabHistoryRows(db_), before);
}

// Closing removes both the tab and its page. Reopening from the history row puts the tab back at
// index 1, ahead of the newer 物流资讯, and replaces the old row with one of a higher id.
TEST_F(WebTabOpenerTest, AClosedTabReopensFromTheHistoryAtIndexOneAsNewestRow) {
  ASSERT_EQ(Open("官方网站", "http://w/portal?uid=KT_USERID"), WebTabOutcome::kOpened);
  ASSERT_EQ(Open("物流资讯", "http://w/news"), WebTabOutcome::kOpened);
  auto* portal_tab = static_cast<tab_bar::COptionUIA*>(W().tab_bar->ItemAt(2));
  ASSERT_TRUE(ui::testing::Click(portal_tab->CloseButton()));
  ASSERT_TRUE(app_.WaitFor([&] { return TabTitles() == std::vector<std::string>{"物流资讯"}; }));
  EXPECT_EQ(W().pages->Count(), 2u);
  const int64_t old_id = TabHistoryRows(db_).at(1).id;

  const auto row = TabHistoryRowById(db_, old_id);
  ASSERT_TRUE(row);
  ASSERT_EQ(Open(row->text, row->url), WebTabOutcome::kOpened);
  EXPECT_EQ(TabTitles(), (std::vector<std::string>{"官方网站", "物流资讯"}));
  EXPECT_TRUE(Selected(1));
  EXPECT_EQ(PageAt(1)->Browser()->Attribute("homepage"), "http://w/portal?uid=5");
  const auto rows = TabHistoryRows(db_);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "官方网站");
  EXPECT_EQ(rows[0].url, "http://w/portal?uid=KT_USERID");
  EXPECT_GT(rows[0].id, rows[1].id);
  // The old row is deleted rather than kept, so the title still has a single row.
  EXPECT_FALSE(TabHistoryRowById(db_, old_id));
}

TEST_F(WebTabOpenerTest, WithoutTabBarOrPagesNothingOpensAndNothingIsRemembered) {
  // The loop runs twice, once without the tab bar and once without the pages. Neither run adds
  // tabs, pages or history rows, so the counts stay at the layout's three items and one page.
  for (bool without_bar : {true, false}) {
    WebTabPlace place = Place();
    if (without_bar) {
      place.tab_bar = nullptr;
    } else {
      place.pages = nullptr;
    }
    EXPECT_EQ(OpenOrSelectWebTab(place, db_, identity_, "官方网站", "http://w/", {}),
              WebTabOutcome::kNothing);
  }
  EXPECT_TRUE(HistoryTitles().empty());
  EXPECT_EQ(W().tab_bar->Count(), 3u);
  EXPECT_EQ(W().pages->Count(), 1u);
}

TEST_F(WebTabOpenerTest, WithoutTheSubLayoutThePageStaysEmpty) {
  // With the browser sub-layout file deleted, the tab and page still open and the title is still
  // remembered. The page, though, has no navigation bar, no children and no browser.
  std::filesystem::remove(ui::FindFileInFolder(ui::CurrentSkinFolder(), kBrowserLayout));
  ASSERT_EQ(Open("官方网站", "http://w/"), WebTabOutcome::kOpened);
  ASSERT_TRUE(PageAt(1));
  EXPECT_FALSE(PageAt(1)->HasNavigationBar());
  EXPECT_EQ(PageAt(1)->Count(), 0u);
  EXPECT_EQ(PageAt(1)->Browser(), nullptr);
  EXPECT_EQ(HistoryTitles(), std::vector<std::string>{"官方网站"});
}

TEST_F(WebTabOpenerTest, NavigationButtonsActOnTheirOwnPagesBrowser) {
  ASSERT_EQ(Open("官方网站", "http://w/portal"), WebTabOutcome::kOpened);
  ASSERT_EQ(Open("物流资讯", "http://w/news"), WebTabOutcome::kOpened);
  CIEBrowserUI* news = PageAt(1);
  CIEBrowserUI* portal = PageAt(2);
  ASSERT_TRUE(news && portal && news->HasNavigationBar());

  // Each button is paired with the command the recording browser logs for it.
  const std::pair<const char*, const char*> buttons[] = {
      {kBackButton, "back"}, {kForwardButton, "forward"}, {kRefreshButton, "reload"}, {kStopButton, "stop"}};
  for (const auto& [button, command] : buttons) {
    log_.clear();
    ASSERT_TRUE(ui::testing::Click(news->FindControl(button))) << button;
    EXPECT_EQ(log_, CommandLog{std::string("http://w/news ") + command}) << button;
  }
  // A button of another page, or a control of the page that is no navigation button, counts not.
  log_.clear();
  // HandleClick returns false, and nothing is logged, for another page's button, for a control
  // outside the page, and for the navigation bar container itself.
  EXPECT_FALSE(portal->HandleClick(*news->FindControl(kBackButton)));
  EXPECT_FALSE(news->HandleClick(*W().FindControl("historylable")));
  EXPECT_FALSE(news->HandleClick(*news->FindControl("IE_navbar")));
  EXPECT_TRUE(log_.empty());
}

TEST_F(WebTabOpenerTest, HidingAPageHidesItsBrowser) {
  ASSERT_EQ(Open("官方网站", "http://w/portal"), WebTabOutcome::kOpened);
  CIEBrowserUI* page = PageAt(1);
  ASSERT_TRUE(page && page->Browser());
  // The page's visibility carries down to its browser, both when hiding and when showing.
  page->SetVisible(false);
  EXPECT_FALSE(page->Browser()->IsVisible());
  page->SetVisible(true);
  EXPECT_TRUE(page->Browser()->IsVisible());
}

}  // namespace
}  // namespace web_tabs

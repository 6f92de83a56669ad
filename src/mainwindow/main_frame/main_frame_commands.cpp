// The main window's buttons: window buttons, panels, scrolling of the two lists, the telephone
// toggle, the search panel and the buttons that open menus.
#include "deployment/settings.h"
#include "mainwindow/main_frame/feed_controls.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/message_list/message_list.h"
#include "mainwindow/web_tabs/web_browser.h"
#include "service/zav_base_client.h"
#include "store/store_failure.h"

namespace main_frame {
namespace {

using message_list::CMessageListUI;

// The button's text is the toggle's state and shows what its next click does: while it reads
// kHideTelephone the lists show telephones, and any other text, the layout's first one included,
// makes the next click show them.
constexpr char kHideTelephone[] = "隐藏电话";
constexpr char kShowTelephone[] = "显示电话";

// The list a scroll button acts on, and what it does.
struct ScrollButton {
  const char* button;
  const char* list;
  void (CMessageListUI::*action)();
};
// OnClick checks this table before any other button. Names ending in "_s" act on the Search list
// and the others on Master. A matching name ends the click even when its list cannot be found.
constexpr ScrollButton kScrollButtons[] = {
    {"prevpage", "Master", &CMessageListUI::ScrollHome},
    {"prevpage_s", "Search", &CMessageListUI::ScrollHome},
    {"prevline", "Master", &CMessageListUI::PageUp},
    {"prevline_s", "Search", &CMessageListUI::PageUp},
    {"nextline", "Master", &CMessageListUI::PageDown},
    {"nextline_s", "Search", &CMessageListUI::PageDown},
    {"nextpage", "Master", &CMessageListUI::ScrollEnd},
    {"nextpage_s", "Search", &CMessageListUI::ScrollEnd},
};

}  // namespace

// Each name is compared exactly and the first match wins. Names that match nothing, menu items
// included, are left alone here.
void MainFrame::OnClick(ui::Control& sender) {
  const std::string& name = sender.Name();
  for (const ScrollButton& b : kScrollButtons) {
    if (name == b.button) {
      // The table's member pointer is called on the list that was found, so adding a scroll button
      // only takes a row in kScrollButtons.
      if (auto* list = Find<CMessageListUI>(b.list)) (list->*b.action)();
      return;
    }
  }
  if (name == "closebtn") {
    StopAndClose();
  } else if (name == "minbtn" || name == "maxbtn" || name == "restorebtn") {
    SystemCommand(name);
  } else if (name.size() == 5 && name.starts_with("menu") && name[4] >= '1' && name[4] <= '7') {
    OpenNumberedMenu(name);
  } else if (name == "switchwebad") {
    ToggleWebAdverts();
  } else if (name == "leftvisiblebtn") {
    ToggleLeftPanel();
  } else if (name == "showsearchbtn") {
    ShowSearchPanel(" ");
  } else if (name == "stsearchbtn") {
    RunQuickSearch();
  } else if (name == kCityFeedControls.scroll_button) {
    ToggleAutomaticScrolling(kCityFeedControls);
  } else if (name == kSearchFeedControls.scroll_button) {
    ToggleAutomaticScrolling(kSearchFeedControls);
  } else if (name == "mysendbtn") {
    ShowMyNotices();
  } else if (name == "encryptbtn") {
    ToggleTelephone();
  } else if (name == "oneSearchbtn") {
    OpenCustomSearchMenu();
  } else if (name == "menumsgbtn") {
    OpenMenuAt("menu_msgtype.xml", "menumsgbtn");
  } else if (name == "mgrbtn") {
    OpenMessageManagementMenu();
  } else if (name == "closesearchbtn") {
    CloseSearchPanel();
  } else if (name == "maxsearchbtn") {
    ToggleSearchPanelSize();
  } else if (name == "researchbtn") {
    if (ui::Menu* menu = OpenMenuAt("menu_temp.xml", "researchbtn")) FillHistoryItems(*menu);
  } else if (name == "historylable") {
    OpenTabHistoryMenu();
  } else if (name == "usermenu") {
    OpenAccountMenu();
  } else if (name == "menubtn") {
    OpenMainMenu();
  }
}

// Any name other than minbtn or maxbtn restores, so restorebtn needs no test of its own.
void MainFrame::SystemCommand(const std::string& button) {
  // The window buttons follow once the window system has changed the state (MaximizedChanged).
  if (button == "minbtn") {
    Minimize();
  } else if (button == "maxbtn") {
    Maximize();
  } else {
    Restore();
  }
}

void MainFrame::MaximizedChanged(bool maximized) {
  // Exactly one of the two buttons is visible after each state change.
  if (ui::Control* max = FindControl("maxbtn")) max->SetVisible(!maximized);
  if (ui::Control* restore = FindControl("restorebtn")) restore->SetVisible(maximized);
}

void MainFrame::ToggleWebAdverts() {
  ui::Control* panel = FindControl("panelwebad");
  if (!panel) return;
  // The visibility of panelwebad alone decides, and both side panels are set to match it, even
  // when they were out of step.
  const bool show = !panel->IsVisible();
  for (const char* name : {"panelwebad", "webadleft", "webadright"}) {
    if (ui::Control* c = FindControl(name)) c->SetVisible(show);
  }
  // Called on hiding too; panels that are not shown are expected to be passed over there.
  FillShownAdvertPanels();
}

void MainFrame::FillShownAdvertPanels() {
  // The hook is copied so the fallback never writes into hooks_. The default browser sends clicked
  // links to OpenOutside.
  web_tabs::AdvertBrowserFactory make_browser = hooks_.make_advert_browser;
  if (!make_browser) {
    make_browser = [this](const std::string& address) {
      return web_tabs::CreateAdvertBrowser(address, [this](const std::string& link) { OpenOutside(link); });
    };
  }
  const auto& links = deployment::Current().links;
  for (const web_tabs::AdvertPanel& panel : web_tabs::kAdvertPanels) {
    auto* container = Find<ui::Container>(panel.container);
    auto link = links.find(panel.link);
    // A panel whose container is missing, or whose link key the deployment's links lack, is
    // skipped.
    if (container && link != links.end()) web_tabs::FillAdvertPanel(*container, link->second, make_browser);
  }
}

void MainFrame::ToggleLeftPanel() {
  ui::Control* left = FindControl("leftpanel");
  if (!left) return;
  left->SetVisible(!left->IsVisible());
  // WebRightAd is flipped on its own rather than set from leftpanel, so the two stay in whatever
  // relation the layout started them in.
  if (ui::Control* ad = FindControl("WebRightAd")) ad->SetVisible(!ad->IsVisible());
  FillShownAdvertPanels();
  if (ui::Control* button = FindControl("leftvisiblebtn")) {
    // ">>" while the left panel is shown, "<<" while it is hidden.
    button->SetText(left->IsVisible() ? ">>" : "<<");
    button->SetToolTip(left->IsVisible() ? "隐藏左边栏" : "显示左边栏");
  }
}

void MainFrame::ToggleAutomaticScrolling(const FeedControls& feed) {
  ui::Control* button = FindControl(feed.scroll_button);
  auto* list = Find<CMessageListUI>(feed.list);
  if (!button || !list) return;
  // Only the exact kScrollOn text counts as on, so any other text makes the click turn scrolling
  // on.
  if (button->Text() == kScrollOn) {
    list->SetAutomaticScrolling(false);
    button->SetText(kScrollOff);
  } else {
    list->SetAutomaticScrolling(true);
    button->SetText(kScrollOn);
  }
}

void MainFrame::ToggleTelephone() {
  ui::Control* button = FindControl("encryptbtn");
  if (!button) return;
  const bool show = button->Text() != kHideTelephone;
  for (const char* name : {"Master", "Search"}) {
    if (auto* list = Find<CMessageListUI>(name)) list->SetShowTelephone(show);
  }
  button->SetText(show ? kHideTelephone : kShowTelephone);
}

void MainFrame::CloseSearchPanel() {
  if (ui::Control* panel = FindControl("searchpanle")) panel->SetVisible(false);
  // Closing also brings Master back if ToggleSearchPanelSize had hidden it for an enlarged panel.
  if (ui::Control* master = FindControl("Master"); master && !master->IsVisible()) master->SetVisible(true);
  try {
    // Stored as the text "false" in Setting2_tbl; the panel is already hidden whether or not this
    // succeeds.
    db_.execDML("update Setting2_tbl set setvalue=? where setname=?", {"false", "ShowSearchPanel"});
  } catch (const CppSQLite3Exception& error) {
    // The panel is closed for now; the next start may show it again.
    store::LogStoreFailure("saving that the search panel is closed", error);
  }
}

void MainFrame::ToggleSearchPanelSize() {
  ui::Control* master = FindControl("Master");
  ui::Control* panel = FindControl("searchpanle");
  if (!master || !panel) return;
  // A visible Master means the panel is at normal size. Enlarging hides Master, removes the resize
  // band and gives the panel its parent's full height.
  if (master->IsVisible()) {
    master->SetVisible(false);
    panel->SetAttribute("sepheight", "0");
    if (panel->Parent()) panel->SetFixedHeight(panel->Parent()->Pos().Height());
  } else {
    master->SetVisible(true);
    panel->SetAttribute("sepheight", "-3");  // a 3-pixel resize band along the top edge
    // Shrinking takes the height back from the panel's "height" attribute; when that is empty the
    // fixed height becomes 0.
    panel->SetFixedHeight(panel->Attribute("height").empty() ? 0 : std::stoi(panel->Attribute("height")));
  }
}

void MainFrame::ShowMyNotices() {
  // The request goes out first, then the search panel opens under the "我的发布" title.
  client_.GetMyMsg();
  ShowSearchPanel("我的发布");
}

}  // namespace main_frame

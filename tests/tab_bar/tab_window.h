#pragma once
// The main window's tab bar and its pages as a test builds them: the layout of the strip with the
// feed's own tab and the two trailing items, and the handling of the tabs' notifications the way the
// main window does it. TabWindow shows the strip alone; the city tree's test window puts it beside
// the tree.
#include <fstream>
#include <memory>
#include <string>

#include "mainwindow/tab_bar/option_ui_a.h"
#include "mainwindow/tab_bar/tab_bar.h"
#include "ui/controls/label.h"
#include "ui/skin_folder.h"
#include "ui/window.h"

namespace tab_bar::test {

// The tab bar ("TabCtrl") and the pages ("switch"), for a vertical layout of a test window.
inline constexpr char kTabStripLayout[] = R"(
      <HorizontalLayout name="TabCtrl" height="38" bkcolor="#FFDCE8F4">
        <Option name="feedopt" text="  信息" group="switchTab" width="90" selected="true" textcolor="#FF447AA1"
                normalimage="file='bitmap.tab.png' source='4,0,19,38' corner='6,10,8,10'"
                selectedimage="file='bitmap.tab.png' source='49,0,71,38' corner='8,10,10,10'"/>
        <Control name="tabfill"/>
        <Button name="historylable" text="历史" width="50"/>
      </HorizontalLayout>
      <TabLayout name="switch">
        <Label name="feedpage" text="信息页"/>
      </TabLayout>)";

// The strip of a window: found once the window is laid out, then fed the window's notifications.
struct TabStrip {
  ui::Container* tab_bar = nullptr;
  ui::TabLayout* pages = nullptr;

  void Find(ui::Window& window) {
    tab_bar = window.Find<ui::Container>("TabCtrl");
    pages = window.Find<ui::TabLayout>("switch");
  }
  void Notify(const ui::Notification& n) {
    if (!tab_bar || !pages) return;
    if (n.type == "selectchanged") {
      OnTabSelectChanged(*tab_bar, *pages, *n.sender);
    } else if (n.type == kCloseOptionNotification) {
      OnCloseOption(*tab_bar, *pages, *n.sender);
    }
  }
  // Adds a web tab and its page as the web tabs do: before the two trailing items.
  COptionUIA* AddWebTab(const std::string& title) {
    auto tab = std::make_unique<COptionUIA>();
    tab->SetFixedWidth(120);
    tab->SetText(title);
    auto* added = static_cast<COptionUIA*>(tab_bar->AddAt(std::move(tab), tab_bar->Count() - 2));
    auto page = std::make_unique<ui::Label>();
    page->SetText(title + "页");
    pages->Add(std::move(page));
    return added;
  }
};

class TabWindow : public ui::Window {
 public:
  TabWindow() {
    std::ofstream(ui::CurrentSkinFolder() / "tabstrip_test.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="420,300">
  <Font id="0" name="宋体" size="12" default="true"/>
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">)" << kTabStripLayout
                                                                 << R"(
  </VerticalLayout>
</Window>)";
  }
  std::string ClassName() const override { return "TabWindow"; }
  std::string LayoutFile() const override { return "tabstrip_test.xml"; }
  void Notify(const ui::Notification& n) override {
    if (n.type == "windowinit") strip.Find(*this);
    strip.Notify(n);
  }

  TabStrip strip;
};

}  // namespace tab_bar::test

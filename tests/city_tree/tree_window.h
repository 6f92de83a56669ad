#pragma once
// A window like the main window's left panel and tab bar: the city tree, a tab bar with the
// feed's own tab, and the pages of the tabs. It handles the tree's and the tabs' notifications
// the way the main window does.
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/city_tree/city_switch.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/city_tree/option_ui_a.h"
#include "mainwindow/city_tree/tab_bar.h"
#include "places/city_list.h"
#include "ui/controls/label.h"
#include "ui/skin_folder.h"
#include "ui/window.h"

namespace city_tree::test {

inline constexpr char kTreeLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="520,420">
  <Font id="0" name="宋体" size="12" default="true"/>
  <HorizontalLayout name="root" bkcolor="#FFFFFFFF">
    <VerticalLayout name="leftpanel" width="180" bkcolor="#FFF4F8FC">
      <GameList name="gamelist" vscrollbar="true" itemhotimage="file='tree_hot.bmp'" itemheight="24"/>
    </VerticalLayout>
    <VerticalLayout name="rightpanel">
      <HorizontalLayout name="TabCtrl" height="38" bkcolor="#FFDCE8F4">
        <Option name="feedopt" text="  信息" group="switchTab" width="90" selected="true" textcolor="#FF447AA1"
                normalimage="file='bitmap.tab.png' source='4,0,19,38' corner='6,10,8,10'"
                selectedimage="file='bitmap.tab.png' source='49,0,71,38' corner='8,10,10,10'"/>
        <Control name="tabfill"/>
        <Button name="historylable" text="历史" width="50"/>
      </HorizontalLayout>
      <TabLayout name="switch">
        <Label name="feedpage" text="信息页"/>
      </TabLayout>
    </VerticalLayout>
  </HorizontalLayout>
</Window>)";

class TreeWindow : public ui::Window {
 public:
  TreeWindow(std::string user_type, std::string own_city)
      : user_type_(std::move(user_type)), own_city_(std::move(own_city)) {
    std::ofstream(ui::CurrentSkinFolder() / "citytree_test.xml") << kTreeLayout;
  }
  std::string ClassName() const override { return "TreeWindow"; }
  std::string LayoutFile() const override { return "citytree_test.xml"; }
  std::unique_ptr<ui::Control> CreateControl(const std::string& class_name) override {
    return CreateCityTreeControl(class_name);
  }

  void Notify(const ui::Notification& n) override {
    events.push_back(n.type + ":" + (n.sender ? n.sender->Name() : std::string()));
    if (n.type == "windowinit") {
      tree = Find<GameListUI>("gamelist");
      tab_bar = Find<ui::Container>("TabCtrl");
      pages = Find<ui::TabLayout>("switch");
      if (tree) BuildCityTree(*tree, places::CCityList());
    } else if (n.type == "itemclick" && tree) {
      HandleCityTreeClick(*tree, n.sender, expanded_province, [this](const std::string& city) {
        SwitchCity(this, {user_type_, own_city_}, city, watched_type,
                   [this](const std::string& c, int32_t t) {
                     city_changes.push_back(c + "/" + std::to_string(t));
                     return true;
                   });
      });
    } else if (n.type == "selectchanged" && tab_bar && pages) {
      OnTabSelectChanged(*tab_bar, *pages, *n.sender);
    } else if (n.type == kCloseOptionNotification && tab_bar && pages) {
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

  GameListUI* tree = nullptr;
  ui::Container* tab_bar = nullptr;
  ui::TabLayout* pages = nullptr;
  CityTreeNode* expanded_province = nullptr;
  int32_t watched_type = 0;
  std::vector<std::string> events;
  std::vector<std::string> city_changes;

 private:
  std::string user_type_;
  std::string own_city_;
};

// The node of the tree with the text (first in row order), or nullptr.
inline CityTreeNode* FindNode(GameListUI& tree, const std::string& text) {
  CityTreeNode* found = nullptr;
  tree.Root()->ForEachDescendant([&](CityTreeNode& n) {
    if (!found && n.text == text) found = &n;
  });
  return found;
}

}  // namespace city_tree::test

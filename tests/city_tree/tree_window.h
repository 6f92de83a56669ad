#pragma once
// A window like the main window's left panel and tab bar: the city tree beside the tab strip of
// tests/tab_bar (a tab bar with the feed's own tab, and the pages of the tabs). It handles the
// tree's and the tabs' notifications the way the main window does.
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/city_tree/city_switch.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "places/city_list.h"
#include "tab_bar/tab_window.h"
#include "ui/skin_folder.h"
#include "ui/window.h"

namespace city_tree::test {

using tab_bar::test::kTabStripLayout;
using tab_bar::test::TabStrip;

// The left panel of the main window with the tree; the tab strip beside it.
inline constexpr char kTreePanelLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="640,420">
  <Font id="0" name="宋体" size="12" default="true"/>
  <HorizontalLayout name="root" bkcolor="#FFFFFFFF">
    <VerticalLayout name="leftpanel" width="180" bkcolor="#FFF4F8FC">
      <GameList name="gamelist" vscrollbar="true" itemhotimage="file='tree_hot.bmp'" itemheight="24"/>
    </VerticalLayout>
    <VerticalLayout name="rightpanel">)";

class TreeWindow : public ui::Window {
 public:
  TreeWindow(std::string user_type, std::string own_city)
      : user_type_(std::move(user_type)), own_city_(std::move(own_city)) {
    std::ofstream(ui::CurrentSkinFolder() / "citytree_test.xml")
        << kTreePanelLayout << kTabStripLayout << "\n    </VerticalLayout>\n  </HorizontalLayout>\n</Window>";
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
      strip.Find(*this);
      tab_bar = strip.tab_bar;
      pages = strip.pages;
      if (tree) BuildCityTree(*tree, places::CCityList());
    } else if (n.type == "itemclick" && tree) {
      HandleCityTreeClick(*tree, n.sender, expanded_province, [this](const std::string& city) {
        SwitchCity(this, {user_type_, own_city_}, city, watched_type,
                   [this](const std::string& c, int32_t t) {
                     city_changes.push_back(c + "/" + std::to_string(t));
                     return true;
                   });
      });
    } else {
      strip.Notify(n);
    }
  }

  tab_bar::COptionUIA* AddWebTab(const std::string& title) { return strip.AddWebTab(title); }

  TabStrip strip;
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

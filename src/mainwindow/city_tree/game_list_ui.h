#pragma once
// GameListUI: the city tree at the left of the main window. A list whose rows are the nodes of
// a tree (header, provinces, cities), opened and closed by clicks, with smooth wheel scrolling.
#include <memory>
#include <string>
#include <unordered_map>

#include "mainwindow/city_tree/city_tree_node.h"
#include "mainwindow/city_tree/smooth_scroll.h"
#include "ui/controls/list.h"

namespace places {
class CCityList;
}

namespace city_tree {

// The layout class name the main window's factory maps to GameListUI (any case).
inline constexpr char kGameListClass[] = "GameList";
// The header row of the city tree.
inline constexpr char kCityTreeHeader[] = "{x 4}{f 微软雅黑 16 bold}{c #FF7EAAD4}城市列表{/c}{/f}";

class GameListUI : public ui::List {
 public:
  GameListUI();
  ~GameListUI() override;

  CityTreeNode* Root() { return root_.get(); }

  // Adds a node with a new row under the parent (nullptr: the root), after the parent's other
  // children. nullptr when the list refuses the row; then nothing is added.
  CityTreeNode* AddNode(const std::string& text, CityTreeNode* parent = nullptr, bool acts = false);
  // Opens or closes the node and shows or hides the rows below it.
  void SetChildVisible(CityTreeNode* node, bool expanded);

  // The node shown by a row of this tree, or nullptr (not a row of the tree).
  CityTreeNode* NodeOfRow(const ui::Control* row) const;
  // Removes a row with its node and the node's subtree (rows included).
  bool RemoveRow(ui::Control* row);
  // Selects the row of the city of that name (none when the tree has no such city), so that
  // the highlight follows the watched city however it was chosen. No notification.
  void HighlightCity(const std::string& city);
  // Removes every row and starts a new, empty root.
  void RemoveAllRows();

  // Only "ListLabelElement" rows go into the tree's list.
  bool AddChild(std::unique_ptr<ui::Control> child) override;
  bool OnMouse(const ui::MouseEvent& event) override;

  const SmoothScroll& Scroll() const { return scroll_; }
  // One tick of the smooth scroll timer (the timer calls it; tests may too).
  void OnScrollTick();
  // The smooth scroll timer's ticks stay with the tree; others go to the window.
  void OnTimer(int id) override;

 protected:
  ui::AttributeStatus SetAttr(const std::string& name, const std::string& value) override;

 private:
  void RemoveSubtree(CityTreeNode* node);
  void ShowRowsOf(CityTreeNode& node);

  std::unique_ptr<CityTreeNode> root_;
  std::unordered_map<const ui::Control*, CityTreeNode*> nodes_by_row_;
  SmoothScroll scroll_;
  int wheel_remainder_ = 0;
  bool mouse_enabled_ = true;
};

// Fills the tree: removes all rows, adds the header, then every province of the area-code city
// list in order (closed) with its cities (clickable) under it.
void BuildCityTree(GameListUI& tree, const places::CCityList& places);

// The factory entry: a GameListUI for the class name "GameList" in any case, else nullptr.
std::unique_ptr<ui::Control> CreateCityTreeControl(const std::string& class_name);

}  // namespace city_tree

#pragma once
// One row of the city tree and the rules that do not need a window: the row's markup, which rows
// show when a node opens or closes, and how a click toggles provinces so that one stays open.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class ListLabelElement;
}

namespace city_tree {

inline constexpr int kRootLevel = -1;
inline constexpr int kHeaderLevel = 0;
inline constexpr int kProvinceLevel = 1;
inline constexpr int kCityLevel = 2;

struct CityTreeNode {
  int level = kRootLevel;
  bool expanded = false;                // children are shown
  bool acts = false;                    // a click does something (cities); such rows never show a glyph
  std::string text;                     // header markup, province or city name
  bool row_visible = true;              // the row is shown (the root has no row and counts as shown)
  ui::ListLabelElement* row = nullptr;  // the list row of the node (none for the root)
  CityTreeNode* parent = nullptr;
  std::vector<std::unique_ptr<CityTreeNode>> children;

  bool IsRoot() const { return level == kRootLevel; }
  bool IsCity() const { return acts && level == kCityLevel; }
  // The last node of this node's subtree in row order (the node itself when it has no children).
  CityTreeNode* LastDescendant();
  // Calls visit for every node below this one, in row order.
  void ForEachDescendant(const std::function<void(CityTreeNode&)>& visit);
};

// The row text of a node: indent, one step per level, the expander glyph of a province, the text.
std::string RowMarkup(const CityTreeNode& node);

// Whether a new row under the parent starts hidden (the parent is closed or its row hidden).
bool StartsHidden(const CityTreeNode& parent);

// Makes a child node of the parent as adding does (level, expanded state, starting visibility);
// the caller links it with Adopt once its row is in the list.
std::unique_ptr<CityTreeNode> MakeChild(const CityTreeNode& parent, std::string text, bool acts);
CityTreeNode* Adopt(CityTreeNode& parent, std::unique_ptr<CityTreeNode> child);

// Opens or closes the node: false (and nothing changes) for the root or when the node already has
// that state. Otherwise the state is stored and, when the node's row is shown, every row of its
// subtree is shown exactly when its parent is open and the parent's row is shown.
bool ApplyExpanded(CityTreeNode& node, bool expanded);

// What a click on a row does to the tree: nothing for the header (and the root); any other node
// toggles. A province first closes the province that was open, then is remembered as the open one
// when it is now open (otherwise none is). `expand` opens or closes a node (the tree's
// SetChildVisible, or ApplyExpanded where no window is involved).
using ExpandFunction = std::function<void(CityTreeNode& node, bool expanded)>;
void ToggleOnClick(CityTreeNode& node, CityTreeNode*& expanded_province, const ExpandFunction& expand);

}  // namespace city_tree

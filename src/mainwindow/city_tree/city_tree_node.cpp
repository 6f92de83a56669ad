/*
 * Window-free model of the city tree: nodes form an owning tree whose row order is depth-first
 * pre-order. Markup and starting visibility are derived from a node and its parent, and opening or
 * closing a node recomputes the visibility of its whole subtree.
 */
#include "mainwindow/city_tree/city_tree_node.h"

namespace city_tree {

// Follows the last child down at each level. Example: from the header, this ends at the last city
// of the last province.
CityTreeNode* CityTreeNode::LastDescendant() {
  CityTreeNode* node = this;
  while (!node->children.empty()) node = node->children.back().get();
  return node;
}

// Visits each child before that child's own children, which gives depth-first pre-order, the order
// of the rows.
void CityTreeNode::ForEachDescendant(const std::function<void(CityTreeNode&)>& visit) {
  for (auto& child : children) {
    visit(*child);
    child->ForEachDescendant(visit);
  }
}

std::string RowMarkup(const CityTreeNode& node) {
  // The header is indented 22, every other node 6 plus 24 per level. A province row, for example,
  // starts "<x 6><x 24>" and then gets its expander glyph, whose image argument depends on
  // `expanded`.
  std::string markup = node.level == kHeaderLevel ? "<x 22>" : "<x 6>";
  for (int i = 0; i < node.level; ++i) markup += "<x 24>";
  if (node.level == kProvinceLevel && !node.acts) {
    markup += node.expanded ? "<a><i tree_expand.png 2 1></a>" : "<a><i tree_expand.png 2 0></a>";
  }
  return markup + node.text;
}

// Children of the root always start shown. Below the root, a child starts hidden when its parent
// is closed or the parent's own row is hidden.
bool StartsHidden(const CityTreeNode& parent) {
  if (parent.IsRoot()) return false;
  return !parent.expanded || !parent.row_visible;
}

std::unique_ptr<CityTreeNode> MakeChild(const CityTreeNode& parent, std::string text, bool acts) {
  auto node = std::make_unique<CityTreeNode>();
  node->level = parent.level + 1;
  // Only direct children of the root, such as the header, start open, so the provinces under the
  // header are shown at once while the cities stay hidden.
  node->expanded = parent.IsRoot();
  node->acts = acts;
  node->text = std::move(text);
  node->row_visible = !StartsHidden(parent);
  return node;
}

CityTreeNode* Adopt(CityTreeNode& parent, std::unique_ptr<CityTreeNode> child) {
  child->parent = &parent;
  parent.children.push_back(std::move(child));
  return parent.children.back().get();
}

// When the node's row is hidden only its state is stored. Its descendants are recomputed later,
// when an ancestor opens, because each one reads its parent's current state.
bool ApplyExpanded(CityTreeNode& node, bool expanded) {
  if (node.IsRoot() || node.expanded == expanded) return false;
  node.expanded = expanded;
  if (!node.row_visible) return true;
  // Row order visits a parent before its children, so each parent's visibility is settled first.
  node.ForEachDescendant(
      [](CityTreeNode& d) { d.row_visible = d.parent->expanded && d.parent->row_visible; });
  return true;
}

// Header and root clicks fall through this check and do nothing.
void ToggleOnClick(CityTreeNode& node, CityTreeNode*& expanded_province, const ExpandFunction& expand) {
  if (node.level != kProvinceLevel && node.level != kCityLevel) return;
  const bool open = !node.expanded;
  if (node.level == kProvinceLevel) {
    // The previously open province is closed before the clicked one toggles. Clicking the open
    // province itself just closes it and clears the remembered one.
    if (expanded_province && expanded_province != &node) expand(*expanded_province, false);
    expand(node, open);
    expanded_province = open ? &node : nullptr;
    return;
  }
  expand(node, open);
}

}  // namespace city_tree

/*
 * A list control that shows a CityTreeNode tree as flat rows. Each node owns one ListLabelElement,
 * inserted in row order, and nodes_by_row_ maps a row back to its node. Opening and closing go
 * through ApplyExpanded before the row visibility is synced to the model. The control also smooths
 * wheel scrolling with a timer, honours a "mouse" attribute, and BuildCityTree fills it with a
 * header, provinces and cities.
 */
#include "mainwindow/city_tree/game_list_ui.h"

#include <algorithm>
#include <cstdlib>

#include "places/city_list.h"
#include "ui/layout_loader.h"

namespace city_tree {
namespace {

constexpr char kRowClass[] = "ListLabelElement";
constexpr char kHeaderImage[] = "file='tree_top.png' corner='2,1,2,1' fade='100'";
constexpr int kHeaderHeight = 32;  // room for the header's 16-pixel bold face
// Wheel deltas are used up in steps of this size; any remainder is kept for the next event.
constexpr int kWheelNotch = 120;

std::unique_ptr<CityTreeNode> NewRoot() {
  return std::make_unique<CityTreeNode>();
}

}  // namespace

GameListUI::GameListUI() : root_(NewRoot()) {}

GameListUI::~GameListUI() {
  nodes_by_row_.clear();
}

// Only rows of class ListLabelElement enter the list; any other child is refused.
bool GameListUI::AddChild(std::unique_ptr<ui::Control> child) {
  if (!child || child->ClassName() != kRowClass) return false;
  return List::AddChild(std::move(child));
}

// A null parent means the root. Returns nullptr when the parent's last row is not in the list or
// the insert fails; the new node is then discarded and the tree is left unchanged.
CityTreeNode* GameListUI::AddNode(const std::string& text, CityTreeNode* parent, bool acts) {
  if (!parent) parent = root_.get();
  std::unique_ptr<CityTreeNode> node = MakeChild(*parent, text, acts);

  auto row = std::make_unique<ui::ListLabelElement>();
  row->SetAttribute("showhtml", "true");
  row->SetText(RowMarkup(*node));
  // The tag holds the node's address.
  row->SetTag(static_cast<int64_t>(reinterpret_cast<intptr_t>(node.get())));
  if (node->level == kHeaderLevel) {
    row->SetAttribute("bkimage", kHeaderImage);
    row->SetFixedHeight(kHeaderHeight);
  }
  if (!node->row_visible) row->SetVisible(false);

  // Rows follow the tree in row order: a new row goes after the parent's last descendant.
  size_t index = 0;
  // Only the first node under an empty root goes at index 0. Example: a province at row 3 whose
  // cities are rows 4 and 5 gets its next city at row 6.
  if (parent != root_.get() || !parent->children.empty()) {
    const int last = IndexOf(parent->LastDescendant()->row);
    if (last < 0) return nullptr;
    index = static_cast<size_t>(last) + 1;
  }
  if (node->level != kHeaderLevel) row->SetFixedHeight(ItemStyle().item_height);
  ui::ListLabelElement* added = row.get();
  if (!AddAt(std::move(row), index)) return nullptr;
  // The node is linked into the tree and the map only after its row is in the list.
  node->row = added;
  CityTreeNode* linked = Adopt(*parent, std::move(node));
  nodes_by_row_[added] = linked;
  return linked;
}

// Does nothing for a null node, the root, or a state that does not change. The glyph is redrawn in
// every other case, but rows change only when the node's own row is shown.
void GameListUI::SetChildVisible(CityTreeNode* node, bool expanded) {
  if (!node || !ApplyExpanded(*node, expanded)) return;
  if (node->row) node->row->SetText(RowMarkup(*node));
  if (node->row_visible) ShowRowsOf(*node);
  Arrange();
}

void GameListUI::ShowRowsOf(CityTreeNode& node) {
  node.ForEachDescendant([](CityTreeNode& d) {
    if (d.row) d.row->SetVisible(d.row_visible);
  });
}

CityTreeNode* GameListUI::NodeOfRow(const ui::Control* row) const {
  auto it = nodes_by_row_.find(row);
  return it == nodes_by_row_.end() ? nullptr : it->second;
}

// Removes the children last-first, then the node's own row and map entry, and finally frees the
// node by erasing it from its parent; `node` is invalid afterwards.
void GameListUI::RemoveSubtree(CityTreeNode* node) {
  while (!node->children.empty()) RemoveSubtree(node->children.back().get());
  if (node->row) {
    nodes_by_row_.erase(node->row);
    Remove(node->row);
  }
  auto& siblings = node->parent->children;
  siblings.erase(
      std::find_if(siblings.begin(), siblings.end(), [node](const auto& c) { return c.get() == node; }));
}

// A row with no node is removed as a plain control.
bool GameListUI::RemoveRow(ui::Control* row) {
  CityTreeNode* node = NodeOfRow(row);
  if (!node) return Remove(row);
  RemoveSubtree(node);
  return true;
}

// Every node pointer handed out before this call is freed here.
void GameListUI::RemoveAllRows() {
  nodes_by_row_.clear();
  RemoveAll();
  root_ = NewRoot();
}

// Example: a delta of 180 moves the target one notch up and keeps 60, which the next event adds
// to. Each full notch also restarts the smooth-scroll timer.
bool GameListUI::OnMouse(const ui::MouseEvent& event) {
  // A tree that takes no mouse input leaves it to its parent.
  if (!mouse_enabled_) return false;
  if (event.kind != ui::MouseEvent::Kind::kWheel) return List::OnMouse(event);
  wheel_remainder_ += event.wheel_delta;
  while (std::abs(wheel_remainder_) >= kWheelNotch) {
    const bool up = wheel_remainder_ > 0;
    wheel_remainder_ += up ? -kWheelNotch : kWheelNotch;
    scroll_ = WheelNotch(scroll_, up);
    SetTimer(kSmoothScrollTimerId, kSmoothScrollPeriodMs);
  }
  return true;
}

// The timer is stopped once ScrollTick has no further position to give.
void GameListUI::OnScrollTick() {
  std::optional<int> pos = ScrollTick(scroll_, ScrollPos(), ScrollRange());
  if (pos)
    SetScrollPos(*pos);
  else
    KillTimer(kSmoothScrollTimerId);
}

void GameListUI::OnTimer(int id) {
  if (id == kSmoothScrollTimerId) {
    OnScrollTick();
  } else {
    List::OnTimer(id);
  }
}

// A "mouse" value that does not parse as a bool is reported as kBadValue and leaves the setting as
// it was.
ui::AttributeStatus GameListUI::SetAttr(const std::string& name, const std::string& value) {
  if (name == "mouse") {
    auto enabled = ui::ParseBool(value);
    if (!enabled) return ui::AttributeStatus::kBadValue;
    mouse_enabled_ = *enabled;
    return ui::AttributeStatus::kApplied;
  }
  return List::SetAttr(name, value);
}

// The tree is rebuilt from scratch. Provinces do not act, cities do, and a province whose row
// could not be added is skipped along with its cities.
void BuildCityTree(GameListUI& tree, const places::CCityList& places) {
  tree.RemoveAllRows();
  CityTreeNode* header = tree.AddNode(kCityTreeHeader);
  if (!header) return;
  for (const std::string& province : places.AllProvinces()) {
    CityTreeNode* province_node = tree.AddNode(province, header, false);
    if (!province_node) continue;
    for (const std::string& city : places.CitiesOf(province)) tree.AddNode(city, province_node, true);
  }
}

// Returns nullptr for any class name other than kGameListClass.
std::unique_ptr<ui::Control> CreateCityTreeControl(const std::string& class_name) {
  if (!ui::SameClassName(class_name, kGameListClass)) return nullptr;
  return std::make_unique<GameListUI>();
}

// The first city row whose text matches wins; when no row matches, -1 is passed to SelectItem.
void GameListUI::HighlightCity(const std::string& city) {
  int index = -1;
  root_->ForEachDescendant([&](CityTreeNode& node) {
    if (index < 0 && node.IsCity() && node.text == city && node.row) index = IndexOf(node.row);
  });
  SelectItem(index, false);
}

}  // namespace city_tree

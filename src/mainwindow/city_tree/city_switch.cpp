/*
 * Connects the city tree to the city switch rule. SwitchCity applies DecideCitySwitch and either
 * shows the refusal or passes the city to city_change. HandleCityTreeClick maps a clicked row back
 * to its node, reports city rows, then toggles the node.
 */
#include "mainwindow/city_tree/city_switch.h"

#include "mainwindow/city_tree/game_list_ui.h"
#include "ui/dialogs.h"

namespace city_tree {

bool SwitchCity(ui::Window* owner, const search_core::SearchScope& scope, const std::string& city,
                int32_t current_type, const CityChangeFunction& city_change) {
  // A new CCityList is built for each switch.
  CitySwitch decision = DecideCitySwitch(scope, city, current_type, places::CCityList());
  if (decision.message) {
    ui::MessageBox(owner, decision.message->text, decision.message->caption);
    return false;
  }
  // An empty city_change gives false and sends nothing; otherwise its own result is returned.
  return city_change && city_change(*decision.city, decision.type);
}

bool HandleCityTreeClick(GameListUI& tree, const ui::Control* sender, CityTreeNode*& expanded_province,
                         const std::function<void(const std::string& city)>& on_city) {
  CityTreeNode* node = tree.NodeOfRow(sender);
  if (!node) return false;
  // Only rows that act and sit at city level report a city, and they do so before the toggle.
  if (node->IsCity() && on_city) on_city(node->text);
  ToggleOnClick(*node, expanded_province,
                [&tree](CityTreeNode& target, bool expanded) { tree.SetChildVisible(&target, expanded); });
  return true;
}

}  // namespace city_tree

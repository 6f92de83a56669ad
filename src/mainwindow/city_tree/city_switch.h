#pragma once
// Switching the watched city from the city tree: the rule's decision sent or told (the rule itself
// is core/city_switch_rule.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "mainwindow/city_tree/core/city_switch_rule.h"
#include "search/search_core/scope_check.h"

namespace ui {
class Control;
class Window;
}  // namespace ui

namespace city_tree {

class GameListUI;
struct CityTreeNode;

// Sends CityChange through `city_change`, or tells the user through the dialogs service.
// True when the switch went out.
using CityChangeFunction = std::function<bool(const std::string& city, int32_t type)>;
bool SwitchCity(ui::Window* owner, const search_core::SearchScope& scope, const std::string& city,
                int32_t current_type, const CityChangeFunction& city_change);

// The main window's handling of "itemclick" from a row of the tree. A city row first calls
// `on_city` with the city's name (the main window runs SwitchCity there); then the clicked
// province or city toggles, a province closing the one open before. `expanded_province` is the
// main window's remembered open province (starts as nullptr; set it back to nullptr whenever the
// tree is built again, as that frees the old nodes). False when the sender is not a row of the tree.
bool HandleCityTreeClick(GameListUI& tree, const ui::Control* sender, CityTreeNode*& expanded_province,
                         const std::function<void(const std::string& city)>& on_city);

}  // namespace city_tree

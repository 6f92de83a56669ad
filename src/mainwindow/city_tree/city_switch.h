#pragma once
// Switching the watched city from the city tree: the account's scope decides whether the city may
// be watched; a refusal names the account's level.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "places/city_list.h"
#include "search/search_core/scope_check.h"
#include "search/search_core/search_request.h"

namespace ui {
class Control;
class Window;
}  // namespace ui

namespace citytree {

class GameListUI;
struct CityTreeNode;

inline constexpr char kProvinceSwitchRefused[] = "省级用户不能切换本省以外的城市信息！";
inline constexpr char kCitySwitchRefused[] = "市级用户不能切换本市以外的城市信息！";

// Either a CityChange to send (city and notice type) or a message box to show.
struct CitySwitch {
  std::optional<std::string> city;  // send CityChange(city, type)
  int32_t type = 0;
  std::optional<search::UserMessage> message;  // caption "提示"

  bool operator==(const CitySwitch&) const = default;
};

// The city switch rule: the scope check of searches on the one city; when it passes, CityChange
// for the city with the current notice type (that of the last CityChange).
CitySwitch DecideCitySwitch(const search::SearchScope& scope, const std::string& city, int32_t current_type,
                            const places::CCityList& places);

// Sends CityChange through `city_change`, or tells the user through the dialogs service.
// True when the switch went out.
using CityChangeFunction = std::function<bool(const std::string& city, int32_t type)>;
bool SwitchCity(ui::Window* owner, const search::SearchScope& scope, const std::string& city,
                int32_t current_type, const CityChangeFunction& city_change);

// The main window's handling of "itemclick" from a row of the tree. A city row first calls
// `on_city` with the city's name (the main window runs SwitchCity there); then the clicked
// province or city toggles, a province closing the one open before. `expanded_province` is the
// main window's remembered open province (starts as nullptr; set it back to nullptr whenever the
// tree is built again, as that frees the old nodes). False when the sender is not a row of the tree.
bool HandleCityTreeClick(GameListUI& tree, const ui::Control* sender, CityTreeNode*& expanded_province,
                         const std::function<void(const std::string& city)>& on_city);

}  // namespace citytree

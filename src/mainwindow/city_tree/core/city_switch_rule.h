#pragma once
// Whether a city clicked in the city tree may be watched: the account's scope decides; a refusal
// names the account's level.
#include <cstdint>
#include <optional>
#include <string>

#include "places/city_list.h"
#include "search/search_core/scope_check.h"
#include "search/search_core/search_request.h"

namespace city_tree {

inline constexpr char kProvinceSwitchRefused[] = "省级用户不能切换本省以外的城市信息！";
inline constexpr char kCitySwitchRefused[] = "市级用户不能切换本市以外的城市信息！";

// Either a CityChange to send (city and notice type) or a message box to show.
struct CitySwitch {
  std::optional<std::string> city;  // send CityChange(city, type)
  int32_t type = 0;
  std::optional<search_core::UserMessage> message;  // caption "提示"

  bool operator==(const CitySwitch&) const = default;
};

// The city switch rule: the scope check of searches on the one city; when it passes, CityChange
// for the city with the current notice type (that of the last CityChange).
CitySwitch DecideCitySwitch(const search_core::SearchScope& scope, const std::string& city,
                            int32_t current_type, const places::CCityList& places);

}  // namespace city_tree

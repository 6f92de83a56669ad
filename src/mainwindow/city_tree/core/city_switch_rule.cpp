/*
 * Applies the account's search scope to a single city. A pass yields that city with the caller's
 * current notice type; a refusal yields a message chosen by the account level.
 */
#include "mainwindow/city_tree/core/city_switch_rule.h"

namespace city_tree {

CitySwitch DecideCitySwitch(const search_core::SearchScope& scope, const std::string& city,
                            int32_t current_type, const places::CCityList& places) {
  CitySwitch result;
  result.type = current_type;
  if (search_core::CheckSearchScope(scope, city, places).allowed) {
    result.city = city;
    return result;
  }
  // Scope code '1' gets the province-level refusal; every other code gets the city-level one.
  const bool province_level = search_core::ScopeCode(scope.user_type) == '1';
  result.message = search_core::UserMessage{province_level ? kProvinceSwitchRefused : kCitySwitchRefused,
                                            search_core::kScopeCaption};
  return result;
}

}  // namespace city_tree

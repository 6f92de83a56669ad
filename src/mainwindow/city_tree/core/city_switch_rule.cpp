#include "mainwindow/city_tree/core/city_switch_rule.h"

namespace citytree {

CitySwitch DecideCitySwitch(const search::SearchScope& scope, const std::string& city, int32_t current_type,
                            const places::CCityList& places) {
  CitySwitch result;
  result.type = current_type;
  if (search::CheckSearchScope(scope, city, places).allowed) {
    result.city = city;
    return result;
  }
  const bool province_level = search::ScopeCode(scope.user_type) == '1';
  result.message = search::UserMessage{province_level ? kProvinceSwitchRefused : kCitySwitchRefused,
                                       search::kScopeCaption};
  return result;
}

}  // namespace citytree

/*
 * Decides whether an account may search a list of cities from the scope code in its user type, and
 * looks up provinces through CCityList.
 */
#include "places/search_scope.h"

#include "text/split.h"

namespace places {
namespace {

constexpr char kNational = '0';
constexpr char kProvinceLevel = '1';
constexpr char kCityLevel = '2';

// The province a searched city counts for: the two municipalities around 河北 count as 河北.
std::string SearchedProvince(const CCityList& places, const std::string& city) {
  std::string province = places.GetProvince(city);
  if (province == "北京" || province == "天津") return "河北";
  return province;
}

bool WithinProvince(const SearchScope& scope, std::string_view cities, const CCityList& places) {
  const std::vector<std::string> names = text::SplitPieces(cities, ",");
  // When the split yields no names, a province-level search is refused.
  if (names.empty()) return false;
  // The account's own city is looked up without the 北京/天津 mapping, while each searched city goes
  // through it.
  const std::string own_province = places.GetProvince(scope.city);
  for (const std::string& name : names) {
    if (SearchedProvince(places, name) != own_province) return false;
  }
  return true;
}

}  // namespace

char ScopeCode(std::string_view user_type) {
  // e.g. "0120" gives index 1, which is '1'; "12" is too short and counts as national.
  if (user_type.size() < 3) return kNational;
  return user_type[user_type.size() - 3];
}

ScopeVerdict CheckSearchScope(const SearchScope& scope, std::string_view cities, const CCityList& places) {
  const char code = ScopeCode(scope.user_type);
  bool allowed = false;
  switch (code) {
    case kNational:
      allowed = true;
      break;
    case kCityLevel:
      // The whole list must equal the account's city byte for byte, so a list naming a second city
      // is refused.
      allowed = cities == scope.city;
      break;
    case kProvinceLevel:
      allowed = WithinProvince(scope, cities, places);
      break;
    default:
      break;
  }
  if (allowed) return {true, {}};
  // A code other than '0', '1' or '2' gets the city-level text.
  return {false, code == kProvinceLevel ? kProvinceScopeRefused : kCityScopeRefused};
}

}  // namespace places

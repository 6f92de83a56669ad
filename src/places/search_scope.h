#pragma once
// The search scope of an account: national accounts search anywhere, province-level accounts only
// their own province, city-level accounts only their own city. The client checks it before a
// search goes out and the service checks it again on what arrives.
#include <string>
#include <string_view>

#include "places/city_list.h"

namespace places {

inline constexpr char kProvinceScopeRefused[] = "省级用户不能搜索本省以外的信息！";
inline constexpr char kCityScopeRefused[] = "市级用户不能搜索本市以外的信息！";

// The account values the scope depends on.
struct SearchScope {
  std::string user_type;  // its third character from the end is the scope code
  std::string city;       // the account's own city
};

// The scope code: the character of user_type third from the end; '0' when it is shorter.
char ScopeCode(std::string_view user_type);

struct ScopeVerdict {
  bool allowed = false;
  std::string message;  // the refusal text; empty when allowed

  bool operator==(const ScopeVerdict&) const = default;
};

// Whether the account may search the cities (names joined with ","). '0' allows anything; '2'
// allows exactly the account's city; '1' allows a non-empty list whose every city lies in the
// account's province, a searched city of 北京 or 天津 counting as 河北; anything else is refused.
ScopeVerdict CheckSearchScope(const SearchScope& scope, std::string_view cities, const CCityList& places);

}  // namespace places

#pragma once
// The search scope of an account: national accounts search anywhere, province-level accounts only
// their own province, city-level accounts only their own city.
#include <optional>
#include <string>
#include <string_view>

#include "places/city_list.h"
#include "places/search_scope.h"
#include "search/search_core/search_request.h"

namespace service {
struct AccountProfile;
}

namespace search_core {

using places::kCityScopeRefused;
using places::kProvinceScopeRefused;
inline constexpr auto& kScopeCaption = kPromptCaption;

// The account values the scope depends on (the rule itself is shared with the service).
struct SearchScope : places::SearchScope {
  static SearchScope Of(const service::AccountProfile& profile);
};

using places::CheckSearchScope;
using places::ScopeCode;
using places::ScopeVerdict;

// The refusal as a message box, or nullopt when allowed.
std::optional<UserMessage> ScopeRefusal(const SearchScope& scope, std::string_view cities);

}  // namespace search_core

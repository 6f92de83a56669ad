/*
 * Builds a SearchScope from the account profile and turns the shared scope rule's verdict into a
 * message box.
 */
#include "search/search_core/scope_check.h"

#include "service/account_profile.h"

namespace search_core {
SearchScope SearchScope::Of(const service::AccountProfile& profile) {
  SearchScope scope;
  scope.user_type = profile.user_type;
  scope.city = profile.city;
  return scope;
}

std::optional<UserMessage> ScopeRefusal(const SearchScope& scope, std::string_view cities) {
  ScopeVerdict verdict = CheckSearchScope(scope, cities, places::CCityList());
  // An allowed verdict gives nullopt; otherwise the verdict's message is moved into a box
  // captioned kScopeCaption.
  if (verdict.allowed) return std::nullopt;
  return UserMessage{std::move(verdict.message), kScopeCaption};
}

}  // namespace search_core

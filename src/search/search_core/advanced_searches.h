#pragma once
// The searches of the advanced search window: the keyword-list search of its first page and the
// three route forms of its second. Each takes the fields as the user left them, writes the keyword
// history and the search history the way that search does, and tells the window what to send or
// which message to show. Store failures are skipped: the search itself still goes out.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "places/city_list.h"
#include "search/search_core/scope_check.h"
#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

inline constexpr char kNoKeywordInList[] = "请至少添加一个关键字";
inline constexpr char kNoCityOrKeyword[] = "请至少输入一个城市或关键字";
// Choices of the any-route form: the whole country, and every city of the chosen province.
inline constexpr char kWholeCountry[] = "全国";
inline constexpr char kWholeProvince[] = "全省";

// The keyword-list search: the keywords joined with "|", searched in the watched city without a
// scope check. The list is kept for the next opening of the window.
SearchOutcome KeywordListSearch(CppSQLite3DB& db, std::string_view watched_city,
                                const std::vector<std::string>& keywords);

// The keyword list of the last keyword-list search (empty when there was none).
std::vector<std::string> RestoredKeywordList(CppSQLite3DB& db);

// Form 1, from the watched city: destinations become KeyWord1, keywords KeyWord2 ("+"); no scope
// check, since the account's own city is always searchable from the main window.
SearchOutcome FromWatchedCitySearch(CppSQLite3DB& db, std::string_view watched_city,
                                    std::string_view destinations, std::string_view keywords);

// Form 2, from a chosen departure city to the watched city: keywords joined with "|".
SearchOutcome ToWatchedCitySearch(CppSQLite3DB& db, std::string_view departure, std::string_view watched_city,
                                  std::string_view keywords, const SearchScope& scope);

// The items of the any-route form's city combo for a choice of its province combo: "全省" then
// the province's cities, or only "全国" when the province has none (kWholeCountry itself too).
std::vector<std::string> AnyRouteCityChoices(std::string_view province, const places::CCityList& places);

// The city list of the any-route form: empty for the whole country, every city of the province
// joined with "," for "全省", else the chosen city.
std::string AnyRouteCities(std::string_view province_choice, std::string_view city_choice,
                           const places::CCityList& places);

// Form 3, any route: the cities above, destinations as KeyWord1, keywords as KeyWord2 ("+").
SearchOutcome AnyRouteSearch(CppSQLite3DB& db, std::string_view province_choice, std::string_view city_choice,
                             std::string_view destinations, std::string_view keywords,
                             const SearchScope& scope, const places::CCityList& places);

// The captions txtusercity1 ... txtusercity5 of the route forms for the watched city and its
// province.
std::array<std::string, 5> RouteCaptions(std::string_view watched_city, std::string_view province);

}  // namespace search_core

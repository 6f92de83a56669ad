/*
 * Implements the advanced search window's searches, each turning raw fields into a SearchRequest.
 * The keyword-list search records a quick search and keeps its list itself, then sends the request
 * directly. The three route forms record each typed field in the keyword history and hand the
 * request to RunAdvancedSearch with a scope rule; only the from-watched-city form uses kUnchecked.
 * AnyRouteCityChoices and AnyRouteCities map the province and city combo choices to the cities
 * field.
 */
#include "search/search_core/advanced_searches.h"

#include "search/search_core/field_conversion.h"
#include "search/search_core/history_store.h"
#include "search/search_core/keyword_history.h"
#include "search/search_core/search_entry_points.h"
#include "store/store_failure.h"
#include "text/split.h"

namespace search_core {
namespace {

// The keyword list of the last keyword-list search is one row, the keywords joined with "|".
void KeepKeywordList(CppSQLite3DB& db, const std::string& joined) {
  // Deleting first leaves only the new row, so RestoredKeywordList, which reads the first row,
  // sees this list.
  db.execDML("delete from Searchkeyword_tbl");
  db.execDML("insert into Searchkeyword_tbl (keyword) values (?)", {joined});
}

}  // namespace

SearchOutcome KeywordListSearch(CppSQLite3DB& db, std::string_view watched_city,
                                const std::vector<std::string>& keywords) {
  // An empty list shows the message and writes no history.
  if (keywords.empty()) return SearchOutcome::Show({kNoKeywordInList, kPromptCaption});
  const std::string joined = text::Join(keywords, kAlternativesSeparator);
  // Both writes share one try: if RecordQuickSearch throws, the kept list is not replaced, yet the
  // request below is still sent.
  try {
    RecordQuickSearch(db, watched_city, joined);
    KeepKeywordList(db, joined);
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("recording an advanced search", error);
  }
  // Sent directly rather than through RunAdvancedSearch; e.g. keywords {"a", "b"} become KeyWord1
  // "a|b" with an empty KeyWord2.
  return SearchOutcome::Send({std::string(watched_city), joined, "", kAllNotices});
}

std::vector<std::string> RestoredKeywordList(CppSQLite3DB& db) {
  try {
    CppSQLite3Query q = db.execQuery("select * from Searchkeyword_tbl");
    if (q.eof()) return {};
    // Splits on "|", undoing the join made in KeywordListSearch; no row gives an empty list.
    return text::SplitPieces(q.getStringField("keyword"), kAlternativesSeparator);
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading the advanced search keywords", error);
    return {};
  }
}

SearchOutcome FromWatchedCitySearch(CppSQLite3DB& db, std::string_view watched_city,
                                    std::string_view destinations, std::string_view keywords) {
  // Either field alone is enough; only both empty stops the search before any history is written.
  if (destinations.empty() && keywords.empty())
    return SearchOutcome::Show({kNoCityOrKeyword, kPromptCaption});
  RecordKeyword(db, destinations);
  RecordKeyword(db, keywords);
  const SearchRequest request{std::string(watched_city), AlternativesKeyWord(destinations),
                              AllWordsKeyWord(keywords), kAllNotices};
  return RunAdvancedSearch(db, request, {}, ScopeRule::kUnchecked);
}

SearchOutcome ToWatchedCitySearch(CppSQLite3DB& db, std::string_view departure, std::string_view watched_city,
                                  std::string_view keywords, const SearchScope& scope) {
  RecordKeyword(db, keywords);
  // The departure fills the cities field, the watched city KeyWord1, and the keywords converted
  // with "|" KeyWord2; unlike form 1, empty fields are not rejected here.
  const SearchRequest request{std::string(departure), std::string(watched_city),
                              AlternativesKeyWord(keywords), kAllNotices};
  return RunAdvancedSearch(db, request, scope, ScopeRule::kChecked);
}

std::vector<std::string> AnyRouteCityChoices(std::string_view province, const places::CCityList& places) {
  // The whole country never queries the city list; e.g. it, or a province with no cities, gives
  // {"全国"}, while a province with cities A and B gives {"全省", A, B}.
  std::vector<std::string> cities =
      province == kWholeCountry ? std::vector<std::string>{} : places.CitiesOf(province);
  if (cities.empty()) return {kWholeCountry};
  cities.insert(cities.begin(), kWholeProvince);
  return cities;
}

std::string AnyRouteCities(std::string_view province_choice, std::string_view city_choice,
                           const places::CCityList& places) {
  if (province_choice == kWholeCountry) return "";
  // E.g. "全省" for a province with cities A and B gives "A,B".
  if (city_choice == kWholeProvince) return text::Join(places.CitiesOf(province_choice), ",");
  return std::string(city_choice);
}

SearchOutcome AnyRouteSearch(CppSQLite3DB& db, std::string_view province_choice, std::string_view city_choice,
                             std::string_view destinations, std::string_view keywords,
                             const SearchScope& scope, const places::CCityList& places) {
  RecordKeyword(db, destinations);
  RecordKeyword(db, keywords);
  const SearchRequest request{AnyRouteCities(province_choice, city_choice, places),
                              AlternativesKeyWord(destinations), AllWordsKeyWord(keywords), kAllNotices};
  return RunAdvancedSearch(db, request, scope, ScopeRule::kChecked);
}

std::array<std::string, 5> RouteCaptions(std::string_view watched_city, std::string_view province) {
  const std::string city(watched_city);
  const std::string place = std::string(province) + "." + city;
  // Each caption is its body between the same opening tag and "{/f}"; the third and fifth both
  // show province.city.
  auto caption = [](const std::string& body) { return "{f 微软雅黑 13} " + body + "{/f}"; };
  return {caption("从【" + city + "】出发"), caption("搜索从【" + city + "】出发到其它城市的信息"),
          caption(place), caption("搜索从其它城市到达【" + city + "】的信息"), caption(place)};
}

}  // namespace search_core

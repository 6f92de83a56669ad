/*
 * Pure checks of a notice against a session's watch or live search, by city, type and substring
 * keywords; a type of 0 accepts either type.
 */
#include "protocol/live_matching.h"

#include <algorithm>

#include "demo_data.h"

namespace freightd {

bool MatchesKeywords(const std::string& text, const std::vector<std::string>& any_of,
                     const std::vector<std::string>& all_of) {
  // Every all_of word must occur; only then is any_of tried, and an empty any_of passes.
  for (const auto& word : all_of)
    if (text.find(word) == std::string::npos) return false;
  if (any_of.empty()) return true;
  for (const auto& word : any_of)
    if (text.find(word) != std::string::npos) return true;
  return false;
}

int32_t CityCodeOf(const std::string& name) {
  // Linear scan of the demo city table; the first entry with that name gives the code.
  for (const auto& city : DemoCities())
    if (city.name == name) return city.code;
  return 0;
}

bool WatchSees(const WatchState& watch, const Notice& n, int32_t departure_id) {
  // A departure_id of 0 is never compared, so it cannot match a watch through the departure.
  const bool watched = watch.city_id == n.city_id || (departure_id != 0 && watch.city_id == departure_id);
  return watch.active && watched && (watch.type == 0 || watch.type == n.type);
}

bool SearchSees(const SearchState& q, const Notice& n) {
  // An empty city list covers every city.
  return q.active && q.live && (q.type == 0 || q.type == n.type) &&
         (q.cities.empty() || std::find(q.cities.begin(), q.cities.end(), n.city_id) != q.cities.end()) &&
         MatchesKeywords(n.message, q.any_of, q.all_of);
}

}  // namespace freightd

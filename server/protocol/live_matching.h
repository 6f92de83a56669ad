#pragma once
// Which live notices reach a session: the city it watches (the notice's destination or departure)
// and the search it runs.
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/session.h"
#include "storage/storage.h"

namespace freightd {

// True when the text matches: any word of any_of (or none given) and every word of all_of.
bool MatchesKeywords(const std::string& text, const std::vector<std::string>& any_of,
                     const std::vector<std::string>& all_of);

// The code of a city of the place tables by its name; 0 for a name they do not have.
int32_t CityCodeOf(const std::string& name);

// The watched city is the notice's destination (`n.city_id`) or its departure, and the type fits.
bool WatchSees(const WatchState& watch, const Notice& n, int32_t departure_id);
// The live search covers the notice's city, type and words.
bool SearchSees(const SearchState& search, const Notice& n);

}  // namespace freightd

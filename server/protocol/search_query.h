#pragma once
// A search as a peer sent it, made safe before any query: the cities parsed, unknown and repeated
// codes removed, the number of cities and keywords capped, and the account's search scope
// enforced as the client enforces it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "places/search_scope.h"

namespace freightd {

struct SearchCaps {
  size_t max_cities = 0;
  size_t max_keywords = 0;  // KeyWord1 and KeyWord2 words together
};

struct SearchQuery {
  // Known area codes (without their leading zero), each once, in the order named. Empty with
  // every_city false: the search named cities the service does not know, and finds nothing.
  std::vector<int32_t> cities;
  bool every_city = true;
  std::vector<std::string> any_of;  // KeyWord1 words split at "|": one must occur
  std::vector<std::string> all_of;  // KeyWord2 words split at "+": every one must occur
};

enum class SearchRefusal { kNone, kTooLarge, kOutOfScope };

struct ParsedSearch {
  SearchRefusal refusal = SearchRefusal::kNone;
  std::string message;  // the refusal's text for the user
  SearchQuery query;
};

// The words of a keyword field: split at `separator`, trimmed of spaces, empty and repeated
// words dropped.
std::vector<std::string> KeywordsOf(std::string_view field, char separator);

// Parses FromCity and the keyword fields and checks the caps and the scope. A search naming more
// than the caps allow is refused as too large before anything is resolved.
ParsedSearch ParseSearch(std::string_view from_city, std::string_view key_word1, std::string_view key_word2,
                         const SearchCaps& caps, const places::SearchScope& scope);

// True for an area code (without its leading zero) of the place tables.
bool KnownCityCode(int32_t code);

}  // namespace freightd

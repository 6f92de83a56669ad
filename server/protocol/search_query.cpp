/*
 * Turns a search call's city field and its two keyword fields into a query. Pieces are counted
 * first, so an oversized search is refused cheaply. Only known positive city codes are kept,
 * without repeats, and the keywords become de-duplicated any-of and all-of lists. Finally the
 * named cities are checked against the account's search scope. The set of known codes is built
 * once, from the city list's area-code entries.
 */
#include "protocol/search_query.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "sotp/parameter.h"

namespace freightd {
namespace {

constexpr char kTooLarge[] = "搜索的城市或关键字太多，请减少后再搜索";

// Only spaces are stripped, not tabs or other whitespace.
std::string_view Trimmed(std::string_view piece) {
  while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
  while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
  return piece;
}

// Calls `each` with every non-empty trimmed piece of the field; stops early when it returns false.
template <typename Each>
void ForEachPiece(std::string_view field, char separator, Each each) {
  size_t start = 0;
  // Using <= lets a trailing separator yield one last empty piece, which is skipped. min clamps
  // npos to the size. Example: "a,,b " gives "a" and "b".
  while (start <= field.size()) {
    const size_t end = std::min(field.find(separator, start), field.size());
    const std::string_view piece = Trimmed(field.substr(start, end - start));
    if (!piece.empty() && !each(piece)) return;
    start = end + 1;
  }
}

size_t CountPieces(std::string_view field, char separator, size_t stop_after) {
  size_t count = 0;
  // Counting stops once it passes stop_after, so the result is at most stop_after+1, which is
  // still enough to show the cap was exceeded.
  ForEachPiece(field, separator, [&](std::string_view) { return ++count <= stop_after; });
  return count;
}

// Codes are held as integers, so the leading zero is restored: 21 becomes "021".
std::string AreaCodeText(int32_t code) {
  return "0" + std::to_string(code);
}

// The names of the searched cities as the client's scope rule takes them, joined with ",".
std::string CityNames(const std::vector<int32_t>& cities, const places::SearchScope& scope,
                      const places::CCityList& places) {
  const std::string own_code = places.GetAreaCode(scope.city);
  std::string names;
  for (int32_t code : cities) {
    if (!names.empty()) names += ',';
    // A code shared by several names stands for the account's own city when it is that city's.
    const std::string text = AreaCodeText(code);
    names += !own_code.empty() && text == own_code ? scope.city : places.PlaceOfAreaCode(text);
  }
  return names;
}

}  // namespace

// The set is a function-local static, built once on first use; a code of 0 or below never matches.
bool KnownCityCode(int32_t code) {
  static const std::unordered_set<int32_t> known = [] {
    std::unordered_set<int32_t> codes;
    for (const auto& entry : places::CCityList().AreaCodeEntries())
      if (!entry.code.empty()) codes.insert(static_cast<int32_t>(sotp::LeadingInteger(entry.code)));
    return codes;
  }();
  return code > 0 && known.count(code) != 0;
}

// Keeps pieces in first-seen order and drops repeats with a linear search.
std::vector<std::string> KeywordsOf(std::string_view field, char separator) {
  std::vector<std::string> words;
  ForEachPiece(field, separator, [&](std::string_view piece) {
    if (std::find(words.begin(), words.end(), piece) == words.end()) words.emplace_back(piece);
    return true;
  });
  return words;
}

ParsedSearch ParseSearch(std::string_view from_city, std::string_view key_word1, std::string_view key_word2,
                         const SearchCaps& caps, const places::SearchScope& scope) {
  ParsedSearch parsed;
  // Counted before anything is kept, so that a huge list costs one pass over its text.
  const size_t named = CountPieces(from_city, ',', caps.max_cities);
  const size_t words =
      CountPieces(key_word1, '|', caps.max_keywords) + CountPieces(key_word2, '+', caps.max_keywords);
  if (named > caps.max_cities || words > caps.max_keywords) {
    parsed.refusal = SearchRefusal::kTooLarge;
    parsed.message = kTooLarge;
    return parsed;
  }
  SearchQuery& q = parsed.query;
  // Only an empty city field means every city. A field naming nothing but unknown codes leaves
  // cities empty without becoming an every-city search.
  q.every_city = named == 0;
  ForEachPiece(from_city, ',', [&](std::string_view piece) {
    const int64_t value = sotp::LeadingInteger(piece);
    // Values outside 1..INT32_MAX become 0, which KnownCityCode rejects.
    const auto code = value > 0 && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
    if (KnownCityCode(code) && std::find(q.cities.begin(), q.cities.end(), code) == q.cities.end())
      q.cities.push_back(code);
    return true;
  });
  q.any_of = KeywordsOf(key_word1, '|');
  q.all_of = KeywordsOf(key_word2, '+');

  const places::CCityList places;
  // An every-city search gives the scope check an empty list of names.
  const std::string names = q.every_city ? std::string() : CityNames(q.cities, scope, places);
  places::ScopeVerdict verdict = places::CheckSearchScope(scope, names, places);
  if (!verdict.allowed) {
    parsed.refusal = SearchRefusal::kOutOfScope;
    parsed.message = std::move(verdict.message);
  }
  return parsed;
}

}  // namespace freightd

/*
 * Answers place queries by scanning three constant tables held as views: the province lines, the
 * district lines and one area-code text. Every lookup reads names and codes straight from the
 * table text as a linear byte search, and nothing is cached. The list-returning methods wrap the
 * ones that fill a vector.
 */
#include "places/city_list.h"

#include <algorithm>

#include "places/place_tables.h"

namespace places {
namespace {

// Where the area code is read from an occurrence of a place name: the scan starts this many bytes
// into the occurrence and skips to the "#" of the entry.
constexpr std::size_t kCodeScanOffset = 2;

std::string_view KeyOf(std::string_view line) {
  // A line without "|" is its own key.
  return line.substr(0, line.find('|'));
}

// The pieces of the line after its first "|" that stand before a "$"; text after the last "$" is
// not a name.
std::vector<std::string> NamesOf(std::string_view line) {
  std::vector<std::string> names;
  const std::size_t bar = line.find('|');
  if (bar == std::string_view::npos) return names;
  std::string_view rest = line.substr(bar + 1);
  for (std::size_t dollar = rest.find('$'); dollar != std::string_view::npos; dollar = rest.find('$')) {
    // e.g. "p|a$b$" gives {"a", "b"}, and a line that ends right after "|" gives none.
    names.emplace_back(rest.substr(0, dollar));
    rest.remove_prefix(dollar + 1);
  }
  return names;
}

void FillFromFirstLineStartingWith(std::span<const std::string_view> lines, std::string_view key,
                                   std::vector<std::string>& out) {
  // An empty key would prefix every line, so the call returns before out is cleared and leaves out
  // as it was.
  if (key.empty()) return;
  out.clear();
  for (std::string_view line : lines) {
    // This is a prefix test on the whole line. When no line matches, out is left cleared and
    // empty.
    if (line.starts_with(key)) {
      out = NamesOf(line);
      return;
    }
  }
}

// Calls visit(name, code) for each "name#code" entry of the area-code text in order, until it
// returns false.
template <typename Visit>
void ForEachAreaCodeEntry(std::string_view table, Visit visit) {
  std::string_view rest = table;
  while (!rest.empty()) {
    // Entries are separated by a single "$", which is skipped here. E.g. "$abc#1$d#2" visits
    // ("abc", "1") and then ("d", "2"); a piece without "#" is passed over.
    if (rest.front() == '$') rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find('$'), rest.size());
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(end);
    const std::size_t hash = entry.find('#');
    if (hash != std::string_view::npos && !visit(entry.substr(0, hash), entry.substr(hash + 1))) return;
  }
}

}  // namespace

CCityList::CCityList()
    : province_lines_(ProvinceLines()), district_lines_(DistrictLines()), area_code_text_(AreaCodeText()) {}

std::string CCityList::GetAreaCode(std::string_view place) const {
  std::string code;
  if (place.empty()) return code;
  const std::size_t found = area_code_text_.find(place);
  if (found == std::string_view::npos) return code;
  bool after_hash = false;
  // From kCodeScanOffset bytes into the match, the first "#" opens the code and the next "$" (or
  // the end) closes it. E.g. finding "abc" in "$abc#1$" starts at "c" and yields "1". A match that
  // falls inside a code reaches "$" or the end with no "#", which gives an empty result.
  for (std::size_t i = found + kCodeScanOffset; i < area_code_text_.size(); ++i) {
    const char c = area_code_text_[i];
    if (c == '$') break;
    if (after_hash) {
      code.push_back(c);
    } else if (c == '#') {
      after_hash = true;
    }
  }
  return code;
}

std::string CCityList::GetProvince(std::string_view place) const {
  if (place.empty()) return {};
  for (std::string_view line : province_lines_) {
    // The whole line is searched, city names included, which is how "唐山" finds "河北"; only the key
    // is returned.
    if (line.find(place) != std::string_view::npos) return std::string(KeyOf(line));
  }
  return {};
}

void CCityList::GetAllProvinces(std::vector<std::string>& provinces) const {
  provinces.clear();
  for (std::string_view line : province_lines_) provinces.emplace_back(KeyOf(line));
}

void CCityList::GetCities(std::string_view province, std::vector<std::string>& cities) const {
  FillFromFirstLineStartingWith(province_lines_, province, cities);
}

void CCityList::GetDistricts(std::string_view city, std::vector<std::string>& districts) const {
  FillFromFirstLineStartingWith(district_lines_, city, districts);
}

std::vector<std::string> CCityList::AllProvinces() const {
  std::vector<std::string> provinces;
  GetAllProvinces(provinces);
  return provinces;
}

std::vector<std::string> CCityList::CitiesOf(std::string_view province) const {
  std::vector<std::string> cities;
  GetCities(province, cities);
  return cities;
}

std::vector<std::string> CCityList::DistrictsOf(std::string_view city) const {
  std::vector<std::string> districts;
  GetDistricts(city, districts);
  return districts;
}

std::vector<AreaCodeEntry> CCityList::AreaCodeEntries() const {
  std::vector<AreaCodeEntry> entries;
  ForEachAreaCodeEntry(area_code_text_, [&](std::string_view name, std::string_view code) {
    entries.push_back({std::string(name), std::string(code)});
    return true;
  });
  return entries;
}

std::string CCityList::PlaceOfAreaCode(std::string_view code) const {
  std::string place;
  if (code.empty()) return place;
  ForEachAreaCodeEntry(area_code_text_, [&](std::string_view name, std::string_view entry_code) {
    // Codes are compared whole, so "031" does not match "0311", and the first match ends the walk.
    if (entry_code != code) return true;
    place = name;
    return false;
  });
  return place;
}

}  // namespace places

#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace places {

struct AreaCodeEntry {
  std::string name;
  std::string code;  // digits with their leading zero, e.g. "0311"

  bool operator==(const AreaCodeEntry&) const = default;
};

// The client's knowledge of places: telephone area codes, the cities of each province and the
// districts of each city. The tables are constant data shared by every instance, so an instance
// is free to create and to copy, and safe to use from any thread.
//
// Every lookup compares bytes and matches the way the service and the saved settings expect:
// the area code and the province of a place are found by substring, so a name that occurs inside
// an earlier entry (大兴 inside 大兴安岭) takes that entry's answer.
class CCityList {
 public:
  CCityList();

  // The area code of the first area-code entry whose text contains the place's bytes, e.g.
  // "石家庄" -> "0311". Empty for an empty or unknown name.
  std::string GetAreaCode(std::string_view place) const;

  // The province of the first province line that contains the place's bytes (its province part
  // included), e.g. "唐山" -> "河北". Empty for an empty or unknown name.
  std::string GetProvince(std::string_view place) const;

  // Fills provinces with the 32 province names, in table order (cleared first).
  void GetAllProvinces(std::vector<std::string>& provinces) const;

  // Fills cities with the cities of the first province line that begins with the province's
  // bytes, in table order. The sequence is cleared first; an empty province leaves it untouched.
  void GetCities(std::string_view province, std::vector<std::string>& cities) const;

  // Fills districts with the districts of the first district line that begins with the city's
  // bytes, in table order. The sequence is cleared first; an empty city leaves it untouched.
  void GetDistricts(std::string_view city, std::vector<std::string>& districts) const;

  // The same three lists, returned.
  std::vector<std::string> AllProvinces() const;
  std::vector<std::string> CitiesOf(std::string_view province) const;
  std::vector<std::string> DistrictsOf(std::string_view city) const;

  // Every entry of the area-code table in table order; names and codes may repeat.
  std::vector<AreaCodeEntry> AreaCodeEntries() const;

  // The name of the first area-code entry whose code is exactly code ("0311" -> "石家庄").
  // Empty when no entry has that code.
  std::string PlaceOfAreaCode(std::string_view code) const;

 private:
  std::span<const std::string_view> province_lines_;
  std::span<const std::string_view> district_lines_;
  std::string_view area_code_text_;
};

}  // namespace places

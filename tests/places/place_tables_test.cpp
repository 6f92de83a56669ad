/*
 * Checks the generated place tables against counts, line shapes and quoted lines. The province and
 * district tables are lines of the form "key|name$name$...$", which KeyOf, NamesOf and
 * HasLineShape take apart. The area-code table is one text of "$name#code" entries, read back
 * through CCityList::AreaCodeEntries. Sizes are measured in GBK bytes with text::GbkByteLength.
 * ExpectedDistrictKeys rebuilds the district key order from the province table, so the two tables
 * are checked against each other.
 */
#include "places/place_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "places/city_list.h"
#include "text/gbk_bytes.h"

namespace {

using Names = std::vector<std::string>;

// With no '|', find gives npos and substr(0, npos) returns the whole line.
std::string KeyOf(std::string_view line) {
  return std::string(line.substr(0, line.find('|')));
}

// Only a name followed by '$' is taken, so any text after the last '$' is dropped. For example,
// "港澳台|香港$澳门$台湾$" gives three names and "陇南|" gives none. With no '|', npos + 1 wraps to 0 and the
// whole line is split.
Names NamesOf(std::string_view line) {
  Names names;
  std::string_view rest = line.substr(line.find('|') + 1);
  for (std::size_t d = rest.find('$'); d != std::string_view::npos; d = rest.find('$')) {
    names.emplace_back(rest.substr(0, d));
    rest.remove_prefix(d + 1);
  }
  return names;
}

// Sums the GBK length of each line, not the size of the string_views as stored.
std::size_t GbkBytes(std::span<const std::string_view> lines) {
  std::size_t bytes = 0;
  for (std::string_view line : lines) bytes += text::GbkByteLength(line);
  return bytes;
}

// key|name$name$...$ with names free of the separators; a line may end right after "|".
bool HasLineShape(std::string_view line) {
  // A bar at 0 means an empty key. A missing bar means the line is not key|names at all.
  const std::size_t bar = line.find('|');
  if (bar == 0 || bar == std::string_view::npos) return false;
  if (line.substr(0, bar).find_first_of("$#") != std::string_view::npos) return false;
  const std::string_view names = line.substr(bar + 1);
  if (names.find_first_of("|#") != std::string_view::npos) return false;
  // Rejecting "$$" and a leading '$' rules out empty names. Requiring a trailing '$' makes sure
  // NamesOf loses no name.
  return (names.empty() || names.back() == '$') && names.find("$$") == std::string_view::npos &&
         !names.starts_with('$');
}

bool Contains(std::span<const std::string_view> lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// 32 lines hold 377 city names but only 376 distinct ones, because "崇左" appears twice in the 广西
// line. Every line must list at least one city.
TEST(PlaceTables, ProvinceTable) {
  const auto lines = places::ProvinceLines();
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(GbkBytes(lines), 2163u);
  std::size_t cities = 0;
  std::set<std::string> distinct;
  for (std::string_view line : lines) {
    EXPECT_TRUE(HasLineShape(line)) << line;
    EXPECT_FALSE(NamesOf(line).empty()) << line;
    for (const auto& city : NamesOf(line)) distinct.insert(city);
    cities += NamesOf(line).size();
  }
  EXPECT_EQ(cities, 377u);
  EXPECT_EQ(distinct.size(), 376u);  // "崇左" twice

  EXPECT_EQ(lines.front(), "河北|石家庄$保定$张家口$承德$唐山$廊坊$沧州$衡水$邢台$邯郸$秦皇岛$任丘$");
  EXPECT_EQ(lines.back(), "港澳台|香港$澳门$台湾$");
  for (std::string_view quoted :
       {"北京|北京$", "天津|天津$", "上海|上海$", "重庆|重庆$",
        "广西|南宁$柳州$桂林$梧州$玉林$北海$贺州$河池$百色$崇左$来宾$贵港$凭祥$防城$钦州$三江$"
        "崇左$广西$",
        "吉林|长春$永吉$延边$四平$通化$白城$辽源$公主岭$白山$松原$吉林$珲春$", "海南|海口$三亚$东方$"}) {
    EXPECT_TRUE(Contains(lines, quoted)) << quoted;
  }
}

// The table opens with '$' and its last entry has no '$' after it, which is the shape CCityList's
// area-code scan relies on.
TEST(PlaceTables, AreaCodeTable) {
  const std::string_view table = places::AreaCodeText();
  EXPECT_EQ(text::GbkByteLength(table), 3976u);
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.front(), '$');
  EXPECT_NE(table.back(), '$');
  EXPECT_TRUE(table.starts_with("$石家庄#0311$保定#0312$"));
  EXPECT_TRUE(table.ends_with("$香港#0852$澳门#0853$台湾#0886"));
  EXPECT_NE(table.find("$北京#010$房山#010$通州#010$顺义#010$昌平#010$延庆#010$怀柔#010$密云#010$平谷#010$"
                       "大兴#010$丰台#010$上海#021$"),
            std::string_view::npos);

  const auto entries = places::CCityList().AreaCodeEntries();
  ASSERT_EQ(entries.size(), 388u);
  std::map<std::size_t, int> code_lengths;
  std::map<std::string, int> name_count;
  for (const auto& entry : entries) {
    EXPECT_FALSE(entry.name.empty());
    EXPECT_TRUE(entry.code.starts_with("0")) << entry.name;
    EXPECT_TRUE(std::all_of(entry.code.begin(), entry.code.end(), [](char c) {
      return c >= '0' && c <= '9';
    })) << entry.name;
    ++code_lengths[entry.code.size()];
    ++name_count[entry.name];
  }
  // 21 + 362 + 5 = 388, so every entry has a code of three, four or five digits.
  EXPECT_EQ(code_lengths, (std::map<std::size_t, int>{{3, 21}, {4, 362}, {5, 5}}));
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.code == "010"; }), 11);
  // "崇左" is the only name with two entries. Every other name appears exactly once.
  for (const auto& [name, count] : name_count) EXPECT_EQ(count, name == "崇左" ? 2 : 1) << name;
  // The five-digit count above is 5, so these five pairs are all of the five-digit entries.
  const std::vector<places::AreaCodeEntry> five_digit = {
      {"巴中", "08279"}, {"威宁", "08671"}, {"福泉", "08641"}, {"荔波", "08644"}, {"八宿", "08056"}};
  for (const auto& entry : five_digit) {
    EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end()) << entry.name;
  }
}

// Matches by name only: a city listed twice needs just one entry.
TEST(PlaceTables, EveryCityOfTheProvinceTableHasAnAreaCodeEntry) {
  std::set<std::string> names;
  for (const auto& entry : places::CCityList().AreaCodeEntries()) names.insert(entry.name);
  for (std::string_view line : places::ProvinceLines()) {
    for (const auto& city : NamesOf(line)) EXPECT_TRUE(names.contains(city)) << city;
  }
}

// The district lines follow the province table's cities, province by province: the listed cities
// have no line, the added keys follow the city they belong to, and the municipalities other than
// Beijing and Hong Kong close the table.
Names ExpectedDistrictKeys() {
  // The counts work out as 377 names − 9 without a line − 4 moved to the end = 364, plus 11 added
  // keys and the 4 closing keys = 379, which is the size DistrictTable asserts.
  const std::set<std::string> without_line = {"任丘", "永吉", "公主岭", "集宁", "常熟",
                                              "滕州", "义乌", "澳门",   "台湾"};
  const std::map<std::string, Names> added_after = {
      {"北京", {"房山", "通州", "顺义", "昌平", "延庆", "怀柔", "密云", "平谷", "丰台"}},
      {"晋中", {"榆次"}},
      {"巴彦淖尔", {"临河"}},
  };
  const Names last = {"上海", "天津", "重庆", "香港"};
  Names keys;
  for (std::string_view line : places::ProvinceLines()) {
    for (const auto& city : NamesOf(line)) {
      if (without_line.contains(city) || std::find(last.begin(), last.end(), city) != last.end()) continue;
      keys.push_back(city);
      if (auto it = added_after.find(city); it != added_after.end())
        keys.insert(keys.end(), it->second.begin(), it->second.end());
    }
  }
  keys.insert(keys.end(), last.begin(), last.end());
  return keys;
}

// Besides the shape of each line, this checks the exact key order, the longest line, the rough
// total of names and a few quoted lines.
TEST(PlaceTables, DistrictTable) {
  const auto lines = places::DistrictLines();
  ASSERT_EQ(lines.size(), 379u);

  Names keys;
  std::size_t names = 0;
  std::string_view longest;
  for (std::string_view line : lines) {
    EXPECT_TRUE(HasLineShape(line)) << line;
    keys.push_back(KeyOf(line));
    const Names districts = NamesOf(line);
    names += districts.size();
    // longest starts empty, and NamesOf on an empty view gives no names, so the first line with
    // any districts replaces it.
    if (districts.size() > NamesOf(longest).size()) longest = line;
    const std::set<std::string> distinct(districts.begin(), districts.end());
    // A name may repeat across lines but not within one line.
    EXPECT_EQ(distinct.size(), districts.size()) << "a name repeats in " << line;
  }
  EXPECT_EQ(keys, ExpectedDistrictKeys());
  EXPECT_EQ(KeyOf(longest), "重庆");
  EXPECT_EQ(NamesOf(longest).size(), 39u);
  // The generated lines hold the real districts and counties: close to the 2921 names of the
  // reference tables, and every line but 陇南's names at least one place.
  EXPECT_GT(names, 2800u);
  EXPECT_LT(names, 3000u);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](std::string_view l) { return l.ends_with("|"); }),
            1);

  for (std::string_view quoted :
       {"石家庄|长安$桥东$桥西$新华$裕华$井陉矿$辛集$藁城$晋州$新乐$鹿泉$平山$井陉$栾城$正定$行唐$灵寿$高邑$"
        "赵县$"
        "赞皇$深泽$无极$元氏$",
        "北京|东城$西城$崇文$宣武$朝阳$丰台$石景山$海淀$门头沟$房山$通州$顺义$昌平$延庆$大兴$平谷$怀柔$密云$",
        "丰台|市区$", "榆次|市区$", "陇南|", "深圳|福田$罗湖$南山$宝安$盐田$龙岗$"}) {
    EXPECT_TRUE(Contains(lines, quoted)) << quoted;
  }
  // Only the names part is spelled out here. The first key has already been checked through
  // ExpectedDistrictKeys.
  EXPECT_EQ(lines.front(), KeyOf(lines.front()) +
                               "|长安$桥东$桥西$新华$裕华$井陉矿$辛集$藁城$晋州$新乐$鹿泉$平山$"
                               "井陉$栾城$正定$行唐$灵寿$高邑$赵县$赞皇$深泽$无极$元氏$");
  // Two identical lines match the two "崇左" entries of the province table.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string_view("崇左|市区$")), 2);
}

}  // namespace

#include "places/city_list.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;
using places::CCityList;

TEST(CityListAreaCode, FindsTheFirstEntryContainingTheName) {
  struct Case {
    std::string place;
    std::string code;
  };
  const Case cases[] = {
      {"石家庄", "0311"},   {"北京", "010"},
      {"香港", "0852"},     {"台湾", "0886"},  // the last entry, with no "$" after it
      {"沧州", "0317"},     {"任丘", "0317"},  // codes are shared
      {"都江堰", "028"},                       // three digits
      {"威宁", "08671"},                       // five digits
      {"大兴", "0457"},                        // inside "大兴安岭", which comes before "大兴#010"
      {"崇左", "0760"},                        // the first of its two entries
      {"丰台", "010"},      {"总部", "0755"},
      {"家", "0311"},   // part of a name
      {"庄#", "0311"},  // reaches over the name into the "#"
      {"$", "0311"},    // the text begins with "$": the first entry
      {"不存在的地方", ""}, {"", ""},
      {"0311", ""},  // inside a code: the scan meets "$" before any "#"
      {"11", ""},           {"#0311", ""},
      {"0886", ""},  // inside the last code: the scan runs off the end of the text
  };
  const CCityList list;
  for (const auto& c : cases) EXPECT_EQ(list.GetAreaCode(c.place), c.code) << "[" << c.place << "]";
}

TEST(CityListProvince, FirstLineContainingTheNameGivesItsProvince) {
  struct Case {
    std::string place;
    std::string province;
  };
  const Case cases[] = {
      {"唐山", "河北"},   {"吉林", "吉林"},  // a province with a city of its own name
      {"大兴", "黑龙江"},  // inside "大兴安岭"; Beijing's province line lists only itself
      {"北京", "北京"},   {"崇左", "广西"}, {"广西", "广西"}, {"香港", "港澳台"},
      {"澳门", "港澳台"}, {"河", "河北"},   {"$", "河北"},    {"|", "河北"},
      {"陇南", "甘肃"},   {"丰台", ""},  // a district, not a city
      {"不存在", ""},     {"", ""},
  };
  const CCityList list;
  for (const auto& c : cases) EXPECT_EQ(list.GetProvince(c.place), c.province) << "[" << c.place << "]";
}

TEST(CityListProvinces, AllProvincesInTableOrder) {
  const Names expected = {"河北", "北京", "天津",   "上海",   "重庆", "山西", "四川", "河南",
                          "辽宁", "吉林", "黑龙江", "内蒙古", "江苏", "山东", "安徽", "浙江",
                          "福建", "湖北", "湖南",   "海南",   "广东", "江西", "贵州", "云南",
                          "陕西", "甘肃", "广西",   "宁夏",   "青海", "新疆", "西藏", "港澳台"};
  const CCityList list;
  Names provinces = {"left over"};
  list.GetAllProvinces(provinces);
  EXPECT_EQ(provinces, expected);
  EXPECT_EQ(list.AllProvinces(), expected);
}

TEST(CityListCities, FirstLineBeginningWithTheName) {
  const Names hebei = {"石家庄", "保定", "张家口", "承德", "唐山",   "廊坊",
                       "沧州",   "衡水", "邢台",   "邯郸", "秦皇岛", "任丘"};
  const Names guangxi = {"南宁", "柳州", "桂林", "梧州", "玉林", "北海", "贺州", "河池", "百色",
                         "崇左", "来宾", "贵港", "凭祥", "防城", "钦州", "三江", "崇左", "广西"};
  struct Case {
    std::string province;
    Names cities;
  };
  const Case cases[] = {
      {"河北", hebei},
      {"河", hebei},  // the first line beginning with "河"
      {"北京", {"北京"}},
      {"港澳台", {"香港", "澳门", "台湾"}},
      {"广西", guangxi},  // "崇左" twice and its own name last
      {"吉林",
       {"长春", "永吉", "延边", "四平", "通化", "白城", "辽源", "公主岭", "白山", "松原", "吉林", "珲春"}},
      {"海南", {"海口", "三亚", "东方"}},
      {"唐山", {}},      // a city, not the beginning of any province line
      {"北", {"北京"}},  // a prefix of "北京"
  };
  const CCityList list;
  for (const auto& c : cases) {
    Names cities = {"left over"};
    list.GetCities(c.province, cities);
    EXPECT_EQ(cities, c.cities) << "[" << c.province << "]";
    EXPECT_EQ(list.CitiesOf(c.province), c.cities) << "[" << c.province << "]";
  }
}

TEST(CityListDistricts, FirstLineBeginningWithTheName) {
  struct Case {
    std::string city;
    Names districts;
  };
  const Case cases[] = {
      {"深圳", {"福田", "罗湖", "南山", "宝安", "盐田", "龙岗"}},
      {"北京",
       {"东城", "西城", "崇文", "宣武", "朝阳", "丰台", "石景山", "海淀", "门头沟", "房山", "通州", "顺义",
        "昌平", "延庆", "大兴", "平谷", "怀柔", "密云"}},
      {"丰台", {"市区"}},
      {"榆次", {"市区"}},
      {"崇左", {"市区"}},  // its first line
      {"陇南", {}},        // a line without districts
      {"澳门", {}},        // no line
      {"台湾", {}},
      {"河北", {}},  // a province, not a city
  };
  const CCityList list;
  for (const auto& c : cases) {
    Names districts = {"left over"};
    list.GetDistricts(c.city, districts);
    EXPECT_EQ(districts, c.districts) << "[" << c.city << "]";
    EXPECT_EQ(list.DistrictsOf(c.city), c.districts) << "[" << c.city << "]";
  }
  const Names shijiazhuang = list.DistrictsOf("石家庄");
  ASSERT_EQ(shijiazhuang.size(), 23u);
  EXPECT_EQ(shijiazhuang.front(), "长安");
  EXPECT_EQ(shijiazhuang.back(), "元氏");
  EXPECT_EQ(list.DistrictsOf("重庆").size(), 39u);
}

TEST(CityListLists, EmptyArgumentLeavesTheSequenceUntouched) {
  const CCityList list;
  Names cities = {"kept"};
  list.GetCities("", cities);
  EXPECT_EQ(cities, Names{"kept"});
  Names districts = {"kept"};
  list.GetDistricts("", districts);
  EXPECT_EQ(districts, Names{"kept"});
  EXPECT_TRUE(list.CitiesOf("").empty());
}

TEST(CityListAreaCodes, ReverseLookupFindsTheFirstEntryWithThatCode) {
  struct Case {
    std::string code;
    std::string place;
  };
  const Case cases[] = {
      {"0311", "石家庄"}, {"0317", "沧州"},  {"010", "北京"}, {"0852", "遵义"},  // before 赤水 and 香港
      {"0886", "怒江"},   {"08056", "八宿"}, {"311", ""},     {"031", ""},      {"", ""},
  };
  const CCityList list;
  for (const auto& c : cases) EXPECT_EQ(list.PlaceOfAreaCode(c.code), c.place) << "[" << c.code << "]";
}

TEST(CityListAreaCodes, EveryEntryLooksUpToItsOwnCodeUnlessAnEarlierEntryContainsItsName) {
  const CCityList list;
  const auto entries = list.AreaCodeEntries();
  ASSERT_EQ(entries.size(), 388u);
  std::vector<std::string> shadowed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bool earlier_contains = false;
    for (std::size_t j = 0; j < i; ++j)
      earlier_contains |= entries[j].name.find(entries[i].name) != std::string::npos;
    if (earlier_contains) {
      shadowed.push_back(entries[i].name);
    } else {
      EXPECT_EQ(list.GetAreaCode(entries[i].name), entries[i].code) << entries[i].name;
    }
  }
  // Only these names are answered by an earlier entry.
  EXPECT_EQ(shadowed, (Names{"崇左", "大兴"}));
}

}  // namespace

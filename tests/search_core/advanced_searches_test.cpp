// The advanced search window's searches: typed fields converted to keyword fields, the three
// route forms, the keyword-list search, and what each writes to the keyword and search history.
#include "search/search_core/advanced_searches.h"

#include <gtest/gtest.h>

#include "places/city_list.h"
#include "printers.h"
#include "search/search_core/field_conversion.h"
#include "search/search_core/keyword_history.h"
#include "store_fixture.h"
#include "text/split.h"

namespace search_core {
namespace {

// Both scopes watch 保定; kNational lets every search in this file pass, while kCityLevel refuses
// searches whose cities leave 保定, as the route tests below show.
const SearchScope kNational{"0010", "保定"};
const SearchScope kCityLevel{"0210", "保定"};

class AdvancedSearchTest : public searchtest::StoreTest {
 protected:
  // keyword_tbl newest first, without the clearing item.
  std::vector<std::string> Keywords() {
    // KeywordComboItems always ends with the clearing item, even on an empty table, so dropping
    // the last item leaves just the stored keywords and never pops an empty vector.
    std::vector<std::string> items = KeywordComboItems(db());
    items.pop_back();
    return items;
  }
  // City lists read by AnyRouteSearch and AnyRouteCityChoices; CitiesOf gives a province's cities
  // in the order the choice list repeats.
  const places::CCityList places_;
};

// ASCII and full-width commas and semicolons all split the field: "a;b，c；d,e" becomes "a|b|c|d|e"
// as alternatives and "a+b+c+d+e" as all-words, while text without a separator, or empty text,
// passes unchanged.
TEST(FieldConversion, EveryCommaAndSemicolonBecomesTheSeparator) {
  struct Case {
    std::string typed;
    std::string alternatives;
    std::string all_words;
  };
  const Case cases[] = {
      {"保定,廊坊", "保定|廊坊", "保定+廊坊"},
      {"钢材；水泥", "钢材|水泥", "钢材+水泥"},
      {"a;b，c；d,e", "a|b|c|d|e", "a+b+c+d+e"},
      {"石家庄", "石家庄", "石家庄"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlternativesKeyWord(c.typed), c.alternatives) << c.typed;
    EXPECT_EQ(AllWordsKeyWord(c.typed), c.all_words) << c.typed;
  }
}

TEST_F(AdvancedSearchTest, FromWatchedCitySendsConvertedFieldsAndKeepsThemAsTyped) {
  // The second field becomes alternatives and the third all-words under the watched city, while
  // both are stored in the keyword history exactly as typed.
  const SearchOutcome outcome = FromWatchedCitySearch(db(), "石家庄", "保定,廊坊", "钢材；水泥");
  ASSERT_TRUE(outcome.request);
  EXPECT_EQ(*outcome.request, (SearchRequest{"石家庄", "保定|廊坊", "钢材+水泥", kAllNotices}));
  EXPECT_FALSE(outcome.message);
  // Newest first, so the keywords field is recorded after the cities field.
  EXPECT_EQ(Keywords(), (std::vector<std::string>{"钢材；水泥", "保定,廊坊"}));
  EXPECT_EQ(DescribeHistory(), (std::vector<std::string>{"0 / 石家庄 / 保定|廊坊 / 钢材+水泥"}));
}

// When both fields are empty, or the keyword list is, the user gets a message and neither the
// search history nor the keyword history gains a row.
TEST_F(AdvancedSearchTest, MissingInputIsToldAndWritesNothing) {
  const SearchOutcome form1 = FromWatchedCitySearch(db(), "石家庄", "", "");
  EXPECT_FALSE(form1.request);
  EXPECT_EQ(form1.message, (UserMessage{"请至少输入一个城市或关键字", "提示"}));
  const SearchOutcome list = KeywordListSearch(db(), "石家庄", {});
  EXPECT_FALSE(list.request);
  EXPECT_EQ(list.message, (UserMessage{"请至少添加一个关键字", "提示"}));
  EXPECT_TRUE(History().empty());
  EXPECT_TRUE(Keywords().empty());
}

TEST_F(AdvancedSearchTest, ToWatchedCityJoinsKeywordsAsAlternativesAndChecksTheDeparture) {
  // Here the keywords become alternatives (|), unlike the all-words third field of the first form.
  const SearchOutcome allowed = ToWatchedCitySearch(db(), "廊坊", "保定", "钢材，水泥", kNational);
  ASSERT_TRUE(allowed.request);
  EXPECT_EQ(*allowed.request, (SearchRequest{"廊坊", "保定", "钢材|水泥", kAllNotices}));

  // With 保定 watched under kCityLevel, a search whose cities are 廊坊 is refused.
  const SearchOutcome refused = ToWatchedCitySearch(db(), "廊坊", "保定", "", kCityLevel);
  EXPECT_FALSE(refused.request);
  EXPECT_EQ(refused.message, (UserMessage{kCityScopeRefused, "提示"}));
  // The history row is written before the check, and stays.
  EXPECT_EQ(DescribeHistory(),
            (std::vector<std::string>{"0 / 廊坊 / 保定 / 钢材|水泥", "0 / 廊坊 / 保定 / "}));
}

// Cities come from the two choices: 全国 twice gives empty cities, 全省 gives every city of the
// province joined with commas, and a single city gives just that city.
TEST_F(AdvancedSearchTest, AnyRouteCitiesFollowTheProvinceAndCityChoices) {
  const std::vector<std::string> hebei = places_.CitiesOf("河北");
  ASSERT_GT(hebei.size(), 5u);
  struct Case {
    std::string province;
    std::string city;
    std::string cities;
  };
  const Case cases[] = {
      {"全国", "全国", ""},
      {"河北", "全省", text::Join(hebei, ",")},
      {"河北", "廊坊", "廊坊"},
  };
  for (const Case& c : cases) {
    const SearchOutcome outcome =
        AnyRouteSearch(db(), c.province, c.city, "北京", "钢材", kNational, places_);
    ASSERT_TRUE(outcome.request) << c.province << c.city;
    EXPECT_EQ(*outcome.request, (SearchRequest{c.cities, "北京", "钢材", kAllNotices}))
        << c.province << c.city;
  }
  // 全国 offers only itself; a province offers 全省 followed by its cities in CitiesOf order, one item
  // more than the province has cities.
  EXPECT_EQ(AnyRouteCityChoices("全国", places_), (std::vector<std::string>{"全国"}));
  const std::vector<std::string> choices = AnyRouteCityChoices("河北", places_);
  ASSERT_EQ(choices.size(), hebei.size() + 1);
  EXPECT_EQ(choices[0], "全省");
  EXPECT_EQ(choices[1], hebei[0]);
}

TEST_F(AdvancedSearchTest, AnyRouteOverTheWholeCountryIsRefusedToACityLevelAccount) {
  // The whole country leaves cities empty, which the city-level scope refuses; the account's own
  // city 保定 passes.
  const SearchOutcome whole = AnyRouteSearch(db(), "全国", "全国", "", "", kCityLevel, places_);
  EXPECT_EQ(whole.message, (UserMessage{kCityScopeRefused, "提示"}));
  const SearchOutcome own = AnyRouteSearch(db(), "河北", "保定", "", "", kCityLevel, places_);
  EXPECT_TRUE(own.request);
}

// The list is joined with bars into key1 under the watched city and only the latest list is
// restored; each search adds its own history row, oldest first.
TEST_F(AdvancedSearchTest, KeywordListSearchesTheWatchedCityAndIsRestoredNextTime) {
  EXPECT_TRUE(RestoredKeywordList(db()).empty());
  KeywordListSearch(db(), "石家庄", {"整车", "零担"});
  const SearchOutcome outcome = KeywordListSearch(db(), "石家庄", {"钢材", "水泥"});
  ASSERT_TRUE(outcome.request);
  EXPECT_EQ(*outcome.request, (SearchRequest{"石家庄", "钢材|水泥", "", kAllNotices}));
  EXPECT_EQ(RestoredKeywordList(db()), (std::vector<std::string>{"钢材", "水泥"}));
  EXPECT_EQ(DescribeHistory(),
            (std::vector<std::string>{"0 / 石家庄 / 整车|零担 / ", "0 / 石家庄 / 钢材|水泥 / "}));
}

TEST(RouteCaptions, NameTheWatchedCityAndItsProvince) {
  // Index 4 repeats index 2, the province.city caption, and all five share the same font markup.
  const auto captions = RouteCaptions("保定", "河北");
  EXPECT_EQ(captions[0], "{f 微软雅黑 13} 从【保定】出发{/f}");
  EXPECT_EQ(captions[1], "{f 微软雅黑 13} 搜索从【保定】出发到其它城市的信息{/f}");
  EXPECT_EQ(captions[2], "{f 微软雅黑 13} 河北.保定{/f}");
  EXPECT_EQ(captions[3], "{f 微软雅黑 13} 搜索从其它城市到达【保定】的信息{/f}");
  EXPECT_EQ(captions[4], captions[2]);
}

}  // namespace
}  // namespace search_core

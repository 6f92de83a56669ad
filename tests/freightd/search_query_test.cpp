#include "protocol/search_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace freightd {
namespace {

constexpr SearchCaps kCaps{5, 4};
const places::SearchScope kNational{"000", "北京"};

TEST(SearchQuery, CitiesAreParsedWithUnknownAndRepeatedCodesRemoved) {
  const struct {
    const char* from_city;
    std::vector<int32_t> cities;
    bool every_city;
  } cases[] = {
      {"", {}, true},
      {" , ,", {}, true},                       // only empty pieces: no city named
      {"0311,010", {311, 10}, false},           // in the order named
      {"0311,311, 0311 ,0311", {311}, false},   // repeats once
      {"0311,99999,abc,-311,0", {311}, false},  // unknown and junk codes dropped
      {"4294967607", {}, false},                // 2^32 + 311 is no city, not 311
      {"99999", {}, false},                     // named cities, none known: nothing, not everything
  };
  for (const auto& c : cases) {
    const ParsedSearch parsed = ParseSearch(c.from_city, "", "", kCaps, kNational);
    EXPECT_EQ(parsed.refusal, SearchRefusal::kNone) << c.from_city;
    EXPECT_EQ(parsed.query.cities, c.cities) << c.from_city;
    EXPECT_EQ(parsed.query.every_city, c.every_city) << c.from_city;
  }
}

TEST(SearchQuery, KeywordsAreTrimmedAndRepeatsDropped) {
  // Repeats count toward the cap as named (five words here), then only one of each is kept.
  const ParsedSearch parsed = ParseSearch("", " 钢材 |煤炭||钢材", "整车+ 整车 +", {5, 5}, kNational);
  EXPECT_EQ(parsed.refusal, SearchRefusal::kNone);
  EXPECT_EQ(parsed.query.any_of, (std::vector<std::string>{"钢材", "煤炭"}));
  EXPECT_EQ(parsed.query.all_of, (std::vector<std::string>{"整车"}));
}

TEST(SearchQuery, MoreCitiesOrKeywordsThanTheCapsAreRefusedAsTooLarge) {
  std::string twenty_thousand;
  for (int i = 0; i < 20000; ++i) twenty_thousand += "0311,";
  const struct {
    std::string from_city, key1, key2;
    SearchRefusal refusal;
  } cases[] = {
      {"0311,010,022,021,023", "", "", SearchRefusal::kNone},  // at the cap
      {"0311,010,022,021,023,0571", "", "", SearchRefusal::kTooLarge},
      {twenty_thousand, "", "", SearchRefusal::kTooLarge},  // repeats count as named
      {"", "a|b", "c+d", SearchRefusal::kNone},             // four words at the cap
      {"", "a|b|c", "d+e", SearchRefusal::kTooLarge},
      {"", "a|a|a|a|a", "", SearchRefusal::kTooLarge},  // repeated words count as named
      {"", "a|b|c|d|e", "", SearchRefusal::kTooLarge},
      {"", "", "a+b+c+d+e", SearchRefusal::kTooLarge},
  };
  for (const auto& c : cases) {
    const ParsedSearch parsed = ParseSearch(c.from_city, c.key1, c.key2, kCaps, kNational);
    EXPECT_EQ(parsed.refusal, c.refusal) << c.from_city.substr(0, 40) << " / " << c.key1 << " / " << c.key2;
    if (c.refusal == SearchRefusal::kTooLarge) {
      EXPECT_FALSE(parsed.message.empty());
    }
  }
}

TEST(SearchQuery, TheAccountsScopeIsEnforcedAsTheClientEnforcesIt) {
  const places::SearchScope province{"100", "石家庄"};
  const places::SearchScope city{"200", "石家庄"};
  const struct {
    places::SearchScope scope;
    const char* from_city;
    SearchRefusal refusal;
  } cases[] = {
      {kNational, "", SearchRefusal::kNone},
      {kNational, "0571", SearchRefusal::kNone},
      {city, "0311", SearchRefusal::kNone},
      {city, "0311,0311", SearchRefusal::kNone},   // a repeat of the own city is still the own city
      {city, "0311,99999", SearchRefusal::kNone},  // an unknown code adds nothing
      {city, "", SearchRefusal::kOutOfScope},      // the whole country
      {city, "0312", SearchRefusal::kOutOfScope},  // 保定, another city of the province
      {city, "0311,0312", SearchRefusal::kOutOfScope},
      {city, "99999", SearchRefusal::kOutOfScope},  // nothing known is not the own city
      {province, "0311,0312", SearchRefusal::kNone},
      {province, "010", SearchRefusal::kNone},  // 北京 counts as 河北, as in the client
      {province, "0571", SearchRefusal::kOutOfScope},
      {province, "", SearchRefusal::kOutOfScope},
  };
  for (const auto& c : cases) {
    const ParsedSearch parsed = ParseSearch(c.from_city, "", "", kCaps, c.scope);
    EXPECT_EQ(parsed.refusal, c.refusal) << c.scope.user_type << " [" << c.from_city << "]";
    if (c.refusal == SearchRefusal::kOutOfScope) {
      EXPECT_EQ(parsed.message,
                c.scope.user_type == "100" ? places::kProvinceScopeRefused : places::kCityScopeRefused);
    }
  }
}

}  // namespace
}  // namespace freightd

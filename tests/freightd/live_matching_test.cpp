// Which live notices a session is pushed: by the city it watches and by the search it runs.
#include "protocol/live_matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sotp/vocabulary.h"

namespace freightd {
namespace {

Notice FreightTo(int32_t city_id, const std::string& message) {
  Notice n;
  n.type = sotp::kNoticeFreight;
  n.city_id = city_id;
  n.message = message;
  return n;
}

TEST(LiveMatching, KeywordsNeedOneOfAnyAndEveryOfAll) {
  const struct {
    std::vector<std::string> any_of, all_of;
    bool matches;
  } cases[] = {
      {{}, {}, true},                      // no words: every text
      {{"钢材", "煤炭"}, {}, true},        // one of them is enough
      {{"木材", "煤炭"}, {}, false},       // none of them
      {{}, {"钢材", "整车"}, true},        // all of them
      {{}, {"钢材", "零担"}, false},       // one missing
      {{"煤炭", "钢材"}, {"整车"}, true},  // both rules hold
      {{"煤炭"}, {"整车"}, false},         // the all-of rule holds, the any-of rule not
      {{"钢材"}, {"零担"}, false},         // the any-of rule holds, the all-of rule not
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesKeywords("北京到天津 钢材 整车", c.any_of, c.all_of), c.matches)
        << ::testing::PrintToString(c.any_of) << " / " << ::testing::PrintToString(c.all_of);
  }
}

TEST(LiveMatching, AWatchSeesItsCityAsDestinationOrDeparture) {
  WatchState watch;
  watch.active = true;
  watch.city_id = 10;
  const Notice to_watched = FreightTo(10, "x");
  const Notice to_other = FreightTo(22, "x");
  EXPECT_TRUE(WatchSees(watch, to_watched, 0));
  EXPECT_FALSE(WatchSees(watch, to_other, 0));
  EXPECT_TRUE(WatchSees(watch, to_other, 10));  // leaves from the watched city
  EXPECT_FALSE(WatchSees(watch, to_other, 311));

  watch.type = sotp::kNoticeVehicle;  // vehicles only
  EXPECT_FALSE(WatchSees(watch, to_watched, 0));
  watch.type = 0;
  watch.active = false;  // nothing watched
  EXPECT_FALSE(WatchSees(watch, to_watched, 0));
}

TEST(LiveMatching, ALiveSearchSeesItsCitiesTypeAndWords) {
  SearchState q;
  q.active = q.live = true;
  q.cities = {10, 311};
  q.any_of = {"钢材"};
  EXPECT_TRUE(SearchSees(q, FreightTo(311, "钢材 整车")));
  EXPECT_FALSE(SearchSees(q, FreightTo(22, "钢材 整车")));  // another city
  EXPECT_FALSE(SearchSees(q, FreightTo(10, "煤炭")));       // other words

  q.type = sotp::kNoticeVehicle;
  EXPECT_FALSE(SearchSees(q, FreightTo(10, "钢材")));  // another type
  q.type = 0;
  q.cities.clear();  // every city
  EXPECT_TRUE(SearchSees(q, FreightTo(22, "钢材")));
  q.live = false;  // the user's own notices: a list, not a live search
  EXPECT_FALSE(SearchSees(q, FreightTo(22, "钢材")));
}

}  // namespace
}  // namespace freightd

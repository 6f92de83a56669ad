/*
 * Tests QuickSearch::Run, which splits the bar text at spaces into a bar-joined key1, searches the
 * last request's cities or else the watched city, and writes each search to the history. Run
 * allows one search per five seconds, measured on a millisecond tick counter that the fixture
 * injects as a lambda over ticks_, so each test moves time by adding to it. Empty text is refused
 * without starting the wait, while a scope refusal is still recorded and still starts it.
 */
#include "search/search_core/quick_search.h"

#include <gtest/gtest.h>

#include "printers.h"
#include "store_fixture.h"

namespace search_core {
namespace {

using Rows = std::vector<std::string>;

const SearchScope kNational{"0010", "保定"};
const SearchScope kProvinceOfHebei{"0110", "保定"};

// A run of spaces, including leading and trailing ones, counts as one break; a tab stays inside
// the word, and text of spaces only gives an empty key1.
TEST(QuickSearchKeyWord1, SplitsAtSpacesAndJoinsWithBars) {
  const std::pair<std::string, std::string> cases[] = {
      {"钢材  水泥 ", "钢材|水泥"},
      {"  钢材", "钢材"},
      {"钢材", "钢材"},
      {"保定 廊坊 沧州", "保定|廊坊|沧州"},
      {"a\tb", "a\tb"},  // only spaces separate
      {"   ", ""},
  };
  for (const auto& [bar, key1] : cases) EXPECT_EQ(QuickSearchKeyWord1(bar), key1) << "[" << bar << "]";
}

class QuickSearchTest : public searchtest::StoreTest {
 protected:
  // Runs the quick search with 石家庄 as the watched city, at the time held in ticks_.
  SearchOutcome Search(const std::string& bar, const std::string& last_cities = "",
                       const SearchScope& scope = kNational) {
    return quick_.Run(db(), bar, last_cities, "石家庄", scope);
  }

  uint32_t ticks_ = 100;  // below 5000: the first search must pass all the same
  // The clock is read through this at each call, so adding to ticks_ moves time for later
  // searches.
  QuickSearch quick_{[this] { return ticks_; }};
};

TEST_F(QuickSearchTest, SendsTheBarTextAsKeyWord1AndRecordsIt) {
  const SearchOutcome outcome = Search("钢材  水泥 ");
  EXPECT_EQ(outcome.request, (SearchRequest{"石家庄", "钢材|水泥", "", 0}));
  EXPECT_EQ(outcome.message, std::nullopt);
  EXPECT_EQ(DescribeHistory(), Rows{"0 / 石家庄 / 钢材|水泥 / "});
}

TEST_F(QuickSearchTest, SearchesTheLastRequestsCitiesElseTheWatchedCity) {
  // With no last request's cities, the watched city is searched.
  EXPECT_EQ(Search("煤").request->cities, "石家庄");
  ticks_ += 5000;
  EXPECT_EQ(Search("煤", "保定,廊坊").request->cities, "保定,廊坊");
}

TEST_F(QuickSearchTest, EmptyTextIsRefusedAndChangesNothing) {
  EXPECT_EQ(Search("").message, (UserMessage{"请输入搜索内容", "搜索"}));
  EXPECT_TRUE(History().empty());
  // Nor does it start the five seconds.
  EXPECT_TRUE(Search("煤").request.has_value());
}

TEST_F(QuickSearchTest, AllowsOneSearchEveryFiveSeconds) {
  ASSERT_TRUE(Search("煤").request.has_value());
  const Rows after_first = DescribeHistory();

  ticks_ += 4999;
  const SearchOutcome early = Search("钢材");
  EXPECT_EQ(early.message, (UserMessage{"请不要频繁搜索。", "搜索"}));
  EXPECT_EQ(early.request, std::nullopt);
  EXPECT_EQ(DescribeHistory(), after_first);

  // The refused attempt did not move the reference point: 5000 ms after the first one passes.
  ticks_ += 1;
  EXPECT_EQ(Search("钢材").request, (SearchRequest{"石家庄", "钢材", "", 0}));
}

// Unsigned subtraction spans the wrap: 0x100 - 0xFFFFF000 is 0x1100, 4352 ms, still under 5000;
// 648 more reaches 5000 and passes.
TEST_F(QuickSearchTest, TickCounterMayWrap) {
  ticks_ = 0xFFFFF000u;
  ASSERT_TRUE(Search("煤").request.has_value());
  ticks_ = 0x00000100u;  // 4352 ms later
  EXPECT_EQ(Search("煤").message->text, kSearchTooOften);
  ticks_ += 5000 - 4352;
  EXPECT_TRUE(Search("煤").request.has_value());
}

TEST_F(QuickSearchTest, OutOfScopeSearchIsRecordedAndStillCountsAsASearch) {
  // kProvinceOfHebei refuses 太原, yet the row is written, and the refused attempt starts the five
  // seconds, unlike an empty text.
  const SearchOutcome refused = Search("煤", "太原", kProvinceOfHebei);
  EXPECT_EQ(refused.message, (UserMessage{"省级用户不能搜索本省以外的信息！", "提示"}));
  EXPECT_EQ(refused.request, std::nullopt);
  EXPECT_EQ(DescribeHistory(), Rows{"0 / 太原 / 煤 / "});

  ticks_ += 4999;
  EXPECT_EQ(Search("煤", "保定", kProvinceOfHebei).message->text, kSearchTooOften);
  ticks_ += 1;
  EXPECT_EQ(Search("煤", "保定", kProvinceOfHebei).request->cities, "保定");
}

TEST_F(QuickSearchTest, RepeatedSearchLeavesOneRowNowTheNewest) {
  // "钢材 水泥" and "钢材  水泥" give the same key1, so the third search moves the first row to newest.
  for (const char* bar : {"钢材 水泥", "煤", "钢材  水泥"}) {
    ASSERT_TRUE(Search(bar).request.has_value());
    ticks_ += 5000;
  }
  EXPECT_EQ(DescribeHistory(), (Rows{"0 / 石家庄 / 煤 / ", "0 / 石家庄 / 钢材|水泥 / "}));
  // The same words in another city are another search.
  Search("煤", "保定");
  EXPECT_EQ(DescribeHistory(), (Rows{"0 / 石家庄 / 煤 / ", "0 / 石家庄 / 钢材|水泥 / ", "0 / 保定 / 煤 / "}));
}

TEST_F(QuickSearchTest, StoreFailureDoesNotStopTheSearch) {
  db().execDML("drop table History_tbl");
  EXPECT_EQ(Search("煤").request, (SearchRequest{"石家庄", "煤", "", 0}));
}

}  // namespace
}  // namespace search_core

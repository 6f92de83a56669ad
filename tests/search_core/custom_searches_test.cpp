// The customised search editor and manager: the notice type of either wording, missing input,
// the city and search limits, storing my search and customised searches, and ordering them.
#include <gtest/gtest.h>

#include <string>

#include "printers.h"
#include "search/search_core/custom_search_editor.h"
#include "search/search_core/custom_search_list.h"
#include "search/search_core/keyword_history.h"
#include "search/search_core/saved_searches.h"
#include "store_fixture.h"

namespace search_core {
namespace {

// Same two scopes as the advanced search tests: kNational lets the 廊坊 search pass, kCityLevel
// refuses it.
const SearchScope kNational{"0010", "保定"};
const SearchScope kCityLevel{"0210", "保定"};

class CustomSearchTest : public searchtest::StoreTest {
 protected:
  // Stored customised searches newest first, with row ids dropped so whole requests compare.
  std::vector<SearchRequest> CustomSearches() {
    std::vector<SearchRequest> requests;
    for (const CustomSearchRow& row : ReadCustomSearchesNewestFirst(db())) requests.push_back(row.request);
    return requests;
  }
  int Count(const std::string& table) { return db().execScalar("select count(*) from " + table); }
};

// Each type has two wordings mapping to one constant; an unrecognised or empty choice falls back
// to kAllNotices.
TEST(NoticeTypeOfChoice, BothWordingsNameTheirType) {
  struct Case {
    std::string choice;
    int32_t type;
  };
  const Case cases[] = {
      {"货源信息", kFreightNotices}, {"即时货源", kFreightNotices}, {"车源信息", kVehicleNotices},
      {"即时车源", kVehicleNotices}, {"全部信息", kAllNotices},     {"", kAllNotices},
  };
  for (const Case& c : cases) EXPECT_EQ(NoticeTypeOfChoice(c.choice), c.type) << c.choice;
}

// EditorFields holds the chosen cities, the alternatives field, the all-words field and the
// notice-type choice. No cities is reported before missing keywords, so the first case names
// cities though keywords are filled; cities are joined with commas.
TEST(ComposeEditorRequest, JoinsCitiesConvertsFieldsAndNamesMissingInput) {
  struct Case {
    EditorFields fields;
    SearchOutcome outcome;
  };
  const Case cases[] = {
      {{{}, "北京", "钢材", "货源信息"}, SearchOutcome::Show({"请选择搜索城市", "提示"})},
      {{{"保定"}, "", "", "货源信息"}, SearchOutcome::Show({"至少要填写一个关键词", "提示"})},
      {{{"保定", "廊坊"}, "", "钢材,水泥", "车源信息"},
       SearchOutcome::Send({"保定,廊坊", "", "钢材+水泥", kVehicleNotices})},
      {{{"保定"}, "北京；天津", "", "全部"}, SearchOutcome::Send({"保定", "北京|天津", "", kAllNotices})},
  };
  for (const Case& c : cases) {
    const SearchOutcome outcome = ComposeEditorRequest(c.fields);
    EXPECT_EQ(outcome.request, c.outcome.request);
    EXPECT_EQ(outcome.message, c.outcome.message);
  }
}

// The argument is the count already stored: four pass and five gives the refusal, so the sixth
// search is refused.
TEST(CustomSearchLimit, TheSixthCustomSearchIsRefused) {
  EXPECT_FALSE(CustomSearchLimit(4));
  EXPECT_EQ(CustomSearchLimit(5), (UserMessage{"最多允许定制5条搜索", "提示"}));
}

// The keyword fields stay in the keyword history either way, but a history row is written only for
// the allowed search.
TEST_F(CustomSearchTest, SearchNowKeepsKeywordsButRecordsTheSearchOnlyWhenAllowed) {
  const EditorFields fields{{"廊坊"}, "北京", "钢材；水泥", "即时车源"};
  const SearchOutcome refused = EditorSearchNow(db(), fields, kCityLevel);
  EXPECT_FALSE(refused.request);
  EXPECT_EQ(refused.message, (UserMessage{kCityScopeRefused, "提示"}));
  EXPECT_TRUE(History().empty());

  const SearchOutcome allowed = EditorSearchNow(db(), fields, kNational);
  ASSERT_TRUE(allowed.request);
  EXPECT_EQ(*allowed.request, (SearchRequest{"廊坊", "北京", "钢材+水泥", kVehicleNotices}));
  // The 2 is kVehicleNotices, from the 即时车源 choice.
  EXPECT_EQ(DescribeHistory(), (std::vector<std::string>{"2 / 廊坊 / 北京 / 钢材+水泥"}));
  // Newest first, so the all-words field is recorded after the alternatives field; the clear item
  // stays last.
  EXPECT_EQ(KeywordComboItems(db()), (std::vector<std::string>{"钢材；水泥", "北京", "清除历史记录..."}));
}

// My search is a single row: storing again replaces it, reports success without closing the
// editor, and keeps the chosen type, here kFreightNotices.
TEST_F(CustomSearchTest, StoringMySearchReplacesItAndKeepsTheChosenType) {
  StoreResult first = StoreEditorSearch(db(), {{"保定"}, "北京", "", "货源信息"}, StoreTarget::kMySearch);
  EXPECT_EQ(first.message, (UserMessage{"保存成功", "提示"}));
  EXPECT_FALSE(first.close);
  StoreEditorSearch(db(), {{"廊坊", "保定"}, "", "钢材", "货源信息"}, StoreTarget::kMySearch);
  EXPECT_EQ(Count("MySearch_tbl"), 1);
  EXPECT_EQ(ReadFirstMySearch(db()), (SearchRequest{"廊坊,保定", "", "钢材", kFreightNotices}));
}

// A customised search closes the editor with no message; storing one equal to a stored row leaves
// a single copy, moved to newest.
TEST_F(CustomSearchTest, StoringTheSameCustomSearchTwiceLeavesOneRowNowTheNewest) {
  const EditorFields a{{"保定"}, "北京", "", "即时货源"};
  const EditorFields b{{"廊坊"}, "", "水泥", "车源信息"};
  EXPECT_TRUE(StoreEditorSearch(db(), a, StoreTarget::kCustomSearch).close);
  StoreEditorSearch(db(), b, StoreTarget::kCustomSearch);
  const StoreResult again = StoreEditorSearch(db(), a, StoreTarget::kCustomSearch);
  EXPECT_TRUE(again.close);
  EXPECT_FALSE(again.message);
  EXPECT_EQ(CustomSearches(), (std::vector<SearchRequest>{{"保定", "北京", "", kFreightNotices},
                                                          {"廊坊", "", "水泥", kVehicleNotices}}));
  // Missing cities keep the editor open and are reported before anything is stored.
  const StoreResult missing = StoreEditorSearch(db(), {{}, "北京", "", ""}, StoreTarget::kCustomSearch);
  EXPECT_FALSE(missing.close);
  EXPECT_EQ(missing.message, (UserMessage{"请选择搜索城市", "提示"}));
}

// The store deletes and then inserts, so a failing insert must take the delete back with it: the
// stored rows read as before, and the result neither closes nor reports.
TEST_F(CustomSearchTest, AStoreThatFailsLeavesTheStoredSearchesAsTheyWere) {
  const EditorFields a{{"保定"}, "北京", "", "即时货源"};
  ASSERT_TRUE(StoreEditorSearch(db(), a, StoreTarget::kCustomSearch).close);
  ASSERT_EQ(StoreEditorSearch(db(), a, StoreTarget::kMySearch).message, (UserMessage{"保存成功", "提示"}));
  // Every insert fails after the delete has run (a full disk, say).
  for (const char* table : {"CustomSearch_tbl", "MySearch_tbl"}) {
    // raise(abort) backs out only the failing insert, so keeping the earlier delete undone is left
    // to the store itself.
    db().execDML(std::string("create temp trigger refuse_") + table + " before insert on " + table +
                 " begin select raise(abort, 'disk full'); end");
  }
  for (StoreTarget target : {StoreTarget::kCustomSearch, StoreTarget::kMySearch}) {
    const StoreResult failed = StoreEditorSearch(db(), a, target);
    EXPECT_FALSE(failed.close);
    EXPECT_FALSE(failed.message);
  }
  EXPECT_EQ(CustomSearches(), (std::vector<SearchRequest>{{"保定", "北京", "", kFreightNotices}}));
  EXPECT_EQ(ReadFirstMySearch(db()), (SearchRequest{"保定", "北京", "", kFreightNotices}));
}

// Exchanging swaps the searches held by two ids, so ids stay in place while contents move; after
// the swap rows[0].id holds the older search, and deleting that id removes it.
TEST_F(CustomSearchTest, AfterMovingARowUpDeletingItDeletesTheMovedSearch) {
  const EditorFields older{{"保定"}, "北京", "", ""};
  const EditorFields newer{{"廊坊"}, "天津", "", ""};
  StoreEditorSearch(db(), older, StoreTarget::kCustomSearch);
  StoreEditorSearch(db(), newer, StoreTarget::kCustomSearch);
  const std::vector<CustomSearchRow> rows = ReadCustomSearchesNewestFirst(db());
  ASSERT_EQ(rows.size(), 2u);
  // The older search is the second row; moving it up exchanges it with the row above, whose id
  // the selection now carries.
  ExchangeCustomSearches(db(), rows[1].id, rows[0].id);
  EXPECT_EQ(CustomSearches()[0].cities, "保定");
  DeleteCustomSearch(db(), rows[0].id);
  EXPECT_EQ(CustomSearches(), (std::vector<SearchRequest>{{"廊坊", "天津", "", kAllNotices}}));

  ExchangeCustomSearches(db(), rows[1].id, 999);  // no such row: nothing changes
  EXPECT_EQ(CustomSearches(), (std::vector<SearchRequest>{{"廊坊", "天津", "", kAllNotices}}));
}

// Key1 is shown with bars and key2 with pluses, either separator converted; each part is then cut
// to fit ten, a Chinese character counting two and ASCII one, with ... added, as in "保定,廊坊,...".
TEST(CustomSearchDescription, ShowsShortenedCitiesAndKeywordsWithTheirSeparators) {
  struct Case {
    SearchRequest request;
    std::string text;
  };
  const Case cases[] = {
      {{"保定", "北京,天津", "钢材;水泥", 1}, "在[保定]中搜索[北京|天津]+[钢材+水泥]"},
      {{"保定,廊坊,沧州", "", "", 0}, "在[保定,廊坊,...]中搜索[]+[]"},
      {{"", "石家庄,唐山,秦皇岛", "a", 0}, "在[]中搜索[石家庄|唐...]+[a]"},
  };
  for (const Case& c : cases) EXPECT_EQ(CustomSearchDescription(c.request), c.text);
}

}  // namespace
}  // namespace search_core

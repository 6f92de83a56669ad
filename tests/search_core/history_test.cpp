// The search history: what each entry point writes, the history menu, the quick-search
// drop-down, and texts that look like SQL.
#include <gtest/gtest.h>

#include "printers.h"
#include "search/search_core/history_menu.h"
#include "search/search_core/history_store.h"
#include "search/search_core/search_entry_points.h"
#include "store_fixture.h"

namespace search_core {
namespace {

using Rows = std::vector<std::string>;

const SearchScope kNational{"0010", "保定"};
const SearchScope kCityLevel{"0210", "保定"};

class HistoryTest : public searchtest::StoreTest {
 protected:
  // Inserts a row straight into History_tbl, CustomSearch_tbl or MySearch_tbl, which all take
  // these four columns, with bound values.
  void AddCustomSearch(const std::string& table, const SearchRequest& r) {
    db().execDML("insert into " + table + " (type,city,key1,key2) values (?,?,?,?)",
                 {r.msg_type, r.cities, r.key_word1, r.key_word2});
  }
  // Id of the newest history row; at throws if the history is empty.
  int NewestId() { return ReadHistoryNewestFirst(db(), 1).at(0).id; }
};

// The city in brackets, then key1, then a comma and key2 only when key2 is set; each part is cut
// to ten, a Chinese character counting two, with ... added.
TEST(HistoryMenuText, ShowsCityAndKeywordsShortened) {
  struct Case {
    HistoryRow row;
    std::string text;
  };
  const Case cases[] = {
      {{1, 0, "保定", "钢材", ""}, "[保定] 钢材"},  // no trailing comma without key2
      {{1, 0, "保定", "钢材", "水泥"}, "[保定] 钢材,水泥"},
      {{1, 0, "", "", ""}, "[] "},
      {{1, 0, "石家庄保定", "abcdefghij", ""}, "[石家庄保定] abcdefghij"},  // exactly 10 bytes
      {{1, 0, "石家庄,保定,廊坊", "abcdefghijk", "钢材|水泥|煤炭"},
       "[石家庄,保...] abcdefghij...,钢材|水泥|..."},
  };
  for (const Case& c : cases) EXPECT_EQ(HistoryMenuText(c.row), c.text);
}

// Twelve quick searches against a menu of ten: History() is oldest first, so menu item i is
// matched against row i counted from the end.
TEST_F(HistoryTest, MenuShowsTheTenNewestThenSeparatorAndClearItem) {
  for (int i = 1; i <= 12; ++i) RecordQuickSearch(db(), "保定", "key" + std::to_string(i));
  const std::vector<HistoryRow> rows = History();
  const std::vector<HistoryMenuItem> items = HistoryMenuItems(db());
  ASSERT_EQ(items.size(), 12u);
  for (int i = 0; i < 10; ++i) {
    const HistoryRow& row = rows[rows.size() - 1 - i];
    EXPECT_EQ(items[i],
              (HistoryMenuItem{"menu_research_item", row.id, "[保定] key" + std::to_string(12 - i)}));
  }
  EXPECT_EQ(items[10], (HistoryMenuItem{"menu_sep", 0, "-"}));
  EXPECT_EQ(items[11], (HistoryMenuItem{"menu_research_item", 0, "清空历史记录"}));

  // Choosing the clear tag empties the history and sends no search; the menu keeps only its two
  // fixed items.
  EXPECT_FALSE(HistoryMenuChosen(db(), kClearHistoryTag, kNational).request.has_value());
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(HistoryMenuItems(db()).size(), 2u);
}

TEST_F(HistoryTest, MenuItemRunsItsRowAndMovesItToTheTop) {
  AddCustomSearch("History_tbl", {"廊坊", "钢材", "水泥", 1});
  const int chosen = NewestId();
  RecordQuickSearch(db(), "保定", "煤");

  // The chosen row's stored request is sent unchanged, and the row becomes the newest, last in
  // DescribeHistory.
  const SearchOutcome outcome = HistoryMenuChosen(db(), chosen, kNational);
  EXPECT_EQ(outcome.request, (SearchRequest{"廊坊", "钢材", "水泥", 1}));
  EXPECT_EQ(DescribeHistory(), (Rows{"0 / 保定 / 煤 / ", "1 / 廊坊 / 钢材 / 水泥"}));

  // Refused by the scope, it moves to the top all the same.
  const SearchScope elsewhere{"0210", "沧州"};
  // ReadHistoryNewestFirst(2).at(1) is the older row, the 保定 quick search; a city-level scope
  // watching 沧州 refuses it.
  const SearchOutcome refused = HistoryMenuChosen(db(), ReadHistoryNewestFirst(db(), 2).at(1).id, elsewhere);
  EXPECT_EQ(refused.message, (UserMessage{"市级用户不能搜索本市以外的信息！", "提示"}));
  EXPECT_EQ(DescribeHistory(), (Rows{"1 / 廊坊 / 钢材 / 水泥", "0 / 保定 / 煤 / "}));

  // A row without city and keywords is dropped; an unknown id does nothing.
  AddCustomSearch("History_tbl", {"", "", "", 0});
  // Running an empty row still returns its empty request, and the row is then removed, leaving
  // two.
  EXPECT_EQ(HistoryMenuChosen(db(), NewestId(), kNational).request, (SearchRequest{"", "", "", 0}));
  EXPECT_EQ(History().size(), 2u);
  const SearchOutcome none = HistoryMenuChosen(db(), 9999, kNational);
  EXPECT_FALSE(none.request || none.message);
  EXPECT_EQ(History().size(), 2u);
}

// Both saved-search menus write the history after running, so the refused customised search still
// leaves a row, which the allowed run then moves to newest.
TEST_F(HistoryTest, SavedSearchMenusRecordAfterTheSearchEvenWhenRefused) {
  AddCustomSearch("CustomSearch_tbl", {"廊坊", "钢材", "", 2});
  AddCustomSearch("MySearch_tbl", {"保定", "煤", "块煤", 1});
  const int custom_id = db().execScalar("select max(id) from CustomSearch_tbl");

  EXPECT_EQ(RunCustomSearchItem(db(), custom_id, kCityLevel).message->text, kCityScopeRefused);
  EXPECT_EQ(RunMySearch(db(), kCityLevel).request, (SearchRequest{"保定", "煤", "块煤", 1}));
  EXPECT_EQ(RunCustomSearchItem(db(), custom_id, kNational).request, (SearchRequest{"廊坊", "钢材", "", 2}));
  EXPECT_EQ(DescribeHistory(), (Rows{"1 / 保定 / 煤 / 块煤", "2 / 廊坊 / 钢材 / "}));

  // The same words as a quick search (type 0) are a row of their own.
  RecordQuickSearch(db(), "廊坊", "钢材");
  // Rows are matched on type too: the type 2 row moves to newest, past the type 0 row with equal
  // words.
  RunCustomSearchItem(db(), custom_id, kNational);
  EXPECT_EQ(DescribeHistory(), (Rows{"1 / 保定 / 煤 / 块煤", "0 / 廊坊 / 钢材 / ", "2 / 廊坊 / 钢材 / "}));

  // An id past the last customised search gives neither a request nor a message.
  const SearchOutcome missing = RunCustomSearchItem(db(), custom_id + 1, kNational);
  EXPECT_FALSE(missing.request || missing.message);
}

// The refused search writes nothing. Each allowed search is written even when empty, and repeating
// the 保定 search leaves one copy, moved past the empty row to newest.
TEST_F(HistoryTest, EditorRecordsOnlyAnAllowedSearchAndAlwaysInserts) {
  EXPECT_EQ(RunEditorSearch(db(), {"廊坊", "钢材", "", 1}, kCityLevel).message->text, kCityScopeRefused);
  EXPECT_TRUE(History().empty());

  EXPECT_TRUE(RunEditorSearch(db(), {"保定", "钢材", "", 1}, kCityLevel).request.has_value());
  EXPECT_TRUE(RunEditorSearch(db(), {"", "", "", 2}, kNational).request.has_value());
  EXPECT_TRUE(RunEditorSearch(db(), {"保定", "钢材", "", 1}, kCityLevel).request.has_value());
  EXPECT_EQ(DescribeHistory(), (Rows{"2 /  /  / ", "1 / 保定 / 钢材 / "}));
}

// The scope is checked after the row is written, so the refused form3 still leaves a row, which
// the unchecked repeat then finds.
TEST_F(HistoryTest, AdvancedWindowRecordsBeforeTheScopeCheck) {
  const SearchRequest form3{"太原", "保定|廊坊", "钢材+水泥", 0};
  EXPECT_EQ(RunAdvancedSearch(db(), form3, kCityLevel, ScopeRule::kChecked).message->text, kCityScopeRefused);
  // Searching from the watched city is not checked.
  EXPECT_EQ(RunAdvancedSearch(db(), form3, kCityLevel, ScopeRule::kUnchecked).request, form3);
  RunAdvancedSearch(db(), {"太原", "保定|廊坊", "", 0}, kNational, ScopeRule::kChecked);
  // Rows differ by key2, so the search without it gets its own row.
  EXPECT_EQ(DescribeHistory(), (Rows{"0 / 太原 / 保定|廊坊 / 钢材+水泥", "0 / 太原 / 保定|廊坊 / "}));
}

// The drop-down lists key1 of each row newest first, with bars shown as spaces, skips rows without
// key1, and ends with the clear item.
TEST_F(HistoryTest, DropDownListsKeywordsNewestFirstAndClears) {
  RecordQuickSearch(db(), "保定", "钢材|水泥");
  AddCustomSearch("History_tbl", {"保定", "", "块煤", 1});  // no key1: not listed
  RecordQuickSearch(db(), "廊坊", "煤");
  EXPECT_EQ(QuickSearchDropDownItems(db()), (Rows{"煤", "钢材 水泥", "清除历史记录..."}));

  // Picking a keyword returns its text and leaves the history alone; picking the clear item
  // empties it and returns nothing.
  EXPECT_EQ(QuickSearchDropDownSelect(db(), "钢材 水泥"), "钢材 水泥");
  EXPECT_EQ(History().size(), 3u);
  EXPECT_EQ(QuickSearchDropDownSelect(db(), "清除历史记录..."), std::nullopt);
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(QuickSearchDropDownItems(db()), Rows{"清除历史记录..."});
}

TEST_F(HistoryTest, TextsLikeSqlAreStoredAndMatchedUnchanged) {
  const std::string city = "O'Hare";
  const std::string key1 = "it's -- ; drop table History_tbl; '";
  const std::string key2 = "a'); delete from History_tbl; --";
  // Each pass writes a quick row and an advanced row; the second pass must find both despite the
  // quotes and comment marks, leaving two rows.
  for (int i = 0; i < 2; ++i) {
    RecordQuickSearch(db(), city, key1);
    RecordAdvancedSearch(db(), {city, key1, key2, 0});
  }
  const std::vector<HistoryRow> rows = History();
  ASSERT_EQ(rows.size(), 2u);  // the repeats found their equal rows
  EXPECT_EQ(rows[0].AsRequest(), (SearchRequest{city, key1, "", 0}));
  EXPECT_EQ(rows[1].AsRequest(), (SearchRequest{city, key1, key2, 0}));
  EXPECT_EQ(ReadHistoryRow(db(), rows[1].id), rows[1]);

  EXPECT_EQ(HistoryMenuChosen(db(), rows[0].id, kNational).request, rows[0].AsRequest());
  EXPECT_EQ(ReadHistoryNewestFirst(db(), 1).at(0).AsRequest(), rows[0].AsRequest());
}

TEST_F(HistoryTest, UnreadableHistoryLeavesTheMenusWithTheirFixedItems) {
  // Without the table every read fails: the menus fall back to their fixed items, the advanced
  // search is still sent, and a chosen id does nothing.
  db().execDML("drop table History_tbl");
  EXPECT_EQ(HistoryMenuItems(db()).size(), 2u);
  EXPECT_EQ(QuickSearchDropDownItems(db()), Rows{"清除历史记录..."});
  EXPECT_EQ(RunAdvancedSearch(db(), {"保定", "煤", "", 0}, kNational, ScopeRule::kChecked).request->cities,
            "保定");
  const SearchOutcome none = HistoryMenuChosen(db(), 1, kNational);
  EXPECT_FALSE(none.request || none.message);
}

}  // namespace
}  // namespace search_core

/*
 * Tests the keyword combo's history. Typed fields are listed newest first with the clear item
 * always last; an empty field is not kept, and a repeat moves to the front instead of being
 * duplicated. Selecting an entry returns its text unchanged, while selecting the clear item
 * empties keyword_tbl.
 */
#include "search/search_core/keyword_history.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace search_core {
namespace {

using Items = std::vector<std::string>;

class KeywordHistoryTest : public searchtest::StoreTest {
 protected:
  int Count() { return db().execScalar("select count(*) from keyword_tbl"); }
};

TEST_F(KeywordHistoryTest, ComboListsKeywordsNewestFirstWithClearItemLast) {
  EXPECT_EQ(KeywordComboItems(db()), Items{"清除历史记录..."});
  for (const char* typed : {"钢材", "保定,廊坊", "", "钢材", "it's -- ;"}) RecordKeyword(db(), typed);
  EXPECT_EQ(KeywordComboItems(db()), (Items{"it's -- ;", "钢材", "保定,廊坊", "清除历史记录..."}));
  EXPECT_EQ(Count(), 3);  // the repeat moved, the empty field was not kept
}

TEST_F(KeywordHistoryTest, SelectingCopiesTextOrClearsForEveryCombo) {
  RecordKeyword(db(), "钢材");
  EXPECT_EQ(KeywordComboSelect(db(), "钢材"), "钢材");
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(KeywordComboSelect(db(), "清除历史记录..."), std::nullopt);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(KeywordComboItems(db()), Items{"清除历史记录..."});
}

}  // namespace
}  // namespace search_core

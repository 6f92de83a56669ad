/*
 * Tests featured and highlight keyword storage on a fresh config store from FreshConfigStoreTest.
 * Featured keywords are listed newest first. Adding a word that is already there moves it to the
 * top, and an empty word is ignored. A move swaps the keyword texts of two adjacent rows while
 * every id stays at its position, and returns the new selected index or nullopt. Saving highlight
 * words replaces the whole list in the given order, and a failed save leaves the old list in
 * place.
 */
#include <gtest/gtest.h>

#include "keywords/featured_keywords.h"
#include "keywords/highlight_keywords.h"
#include "support/fresh_config_store.h"

namespace keywords {
namespace {

using Words = std::vector<std::string>;

using StoredKeywords = testsupport::FreshConfigStoreTest;

TEST_F(StoredKeywords, AddingPutsTheKeywordOnTopOnce) {
  // The empty string adds nothing, and the second 钢材 moves to the top instead of being stored
  // twice.
  for (const char* k : {"钢材", "煤炭", "", "化肥", "钢材", "it's"}) AddFeaturedKeyword(db(), k);
  EXPECT_EQ(FeaturedKeywordTexts(db()), (Words{"it's", "钢材", "化肥", "煤炭"}));
}

TEST_F(StoredKeywords, MovingExchangesKeywordsAndKeepsIds) {
  for (const char* k : {"c", "b", "a"}) AddFeaturedKeyword(db(), k);  // shown a, b, c
  std::vector<FeaturedKeyword> rows = FeaturedKeywords(db());
  ASSERT_EQ(rows.size(), 3u);

  struct Case {
    size_t index;
    MoveDirection direction;
    std::optional<size_t> selected;
    Words after;
  };
  // The cases run in sequence on the same store, so each starts from the previous case's result.
  // Index 3 is past the end and changes nothing. Moving index 2 up turns a,b,c into a,c,b with
  // selection 1, and then moving index 0 down gives c,a,b with selection 1.
  const Case cases[] = {
      {0, MoveDirection::kUp, std::nullopt, {"a", "b", "c"}},    // top cannot go up
      {2, MoveDirection::kDown, std::nullopt, {"a", "b", "c"}},  // bottom cannot go down
      {3, MoveDirection::kUp, std::nullopt, {"a", "b", "c"}},
      {2, MoveDirection::kUp, 1, {"a", "c", "b"}},
      {0, MoveDirection::kDown, 1, {"c", "a", "b"}},
  };
  for (const Case& c : cases) {
    rows = FeaturedKeywords(db());
    EXPECT_EQ(MoveFeaturedKeyword(db(), rows, c.index, c.direction), c.selected) << c.index;
    const std::vector<FeaturedKeyword> now = FeaturedKeywords(db());
    Words texts;
    for (size_t i = 0; i < now.size(); ++i) {
      texts.push_back(now[i].keyword);
      // rows was read before the move, so this checks that the id at each position did not change.
      EXPECT_EQ(now[i].id, rows[i].id);  // each row keeps its id and place
    }
    EXPECT_EQ(texts, c.after) << c.index;
  }
}

TEST_F(StoredKeywords, DeletingAfterMovingUpDeletesTheMovedKeyword) {
  for (const char* k : {"c", "b", "a"}) AddFeaturedKeyword(db(), k);
  std::vector<FeaturedKeyword> rows = FeaturedKeywords(db());
  const std::optional<size_t> selected = MoveFeaturedKeyword(db(), rows, 1, MoveDirection::kUp);
  ASSERT_EQ(selected, 0u);
  // Because ids stay in place, the id at index 0 now belongs to "b", and deleting by that id
  // removes b.
  rows = FeaturedKeywords(db());  // the list as refilled: the selected row now holds "b"
  DeleteFeaturedKeyword(db(), rows[*selected].id);
  EXPECT_EQ(FeaturedKeywordTexts(db()), (Words{"a", "c"}));
}

TEST_F(StoredKeywords, SavingHighlightWordsReplacesThemInOrder) {
  ASSERT_TRUE(SaveHighlightKeywords(db(), {"吨", "高栏", "it's"}));
  EXPECT_EQ(HighlightKeywords(db()), (Words{"吨", "高栏", "it's"}));
  ASSERT_TRUE(SaveHighlightKeywords(db(), {"冷链"}));
  EXPECT_EQ(HighlightKeywords(db()), Words{"冷链"});
  ASSERT_TRUE(SaveHighlightKeywords(db(), {}));
  EXPECT_TRUE(HighlightKeywords(db()).empty());
}

TEST_F(StoredKeywords, AFailedSaveKeepsTheOldWords) {
  ASSERT_TRUE(SaveHighlightKeywords(db(), {"吨"}));
  // The second insert of the next save fails after the delete and the first insert have run.
  db().execDML(
      "create temp trigger refuse before insert on Highkey_tbl when new.keyword = 'bad' "
      "begin select raise(abort, 'refused'); end");
  EXPECT_FALSE(SaveHighlightKeywords(db(), {"新", "bad"}));
  EXPECT_EQ(HighlightKeywords(db()), Words{"吨"});
  // The next save succeeds, which shows the failed save left no transaction open.
  EXPECT_TRUE(SaveHighlightKeywords(db(), {"新"}));  // no transaction left open
  EXPECT_EQ(HighlightKeywords(db()), Words{"新"});
}

}  // namespace
}  // namespace keywords

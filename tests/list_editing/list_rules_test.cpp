/*
 * Checks the list-editing rules: entry comparison that ignores case only for ASCII A-Z, adding to
 * a list with an optional cap, splitting typed keyword text, putting typed text first among combo
 * items, and joining entries with commas. Each test calls the free functions directly on plain
 * string vectors, with no window involved.
 */
#include "mainwindow/list_editing/core/list_rules.h"

#include <gtest/gtest.h>

namespace list_editing {
namespace {

using Words = std::vector<std::string>;

TEST(ListRules, SameEntryFoldsAsciiLettersOnly) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"石家庄", "石家庄", true},
      {"Shijiazhuang", "SHIJIAZHUANG", true},
      {"7.2米", "7.2米", true},
      {"ab", "abc", false},
      {"石家庄", "石家莊", false},
      // Full-width letters are other characters: left as they are.
      {"ＡＢ", "ａｂ", false},
      // Bytes of a multibyte character never fold: 0xC3 0x80 vs 0xC3 0xA0 (À / à).
      {"\xC3\x80", "\xC3\xA0", false},
      {"[", "{", false},  // '[' + 32 is '{': only A-Z move
  };
  // The << adds both strings to the failure message, so a failing row can be told from the others.
  for (const auto& c : cases) EXPECT_EQ(SameEntry(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// AddEntry appends at the end and returns kAdded. It returns kAlreadyThere for a match under
// SameEntry (BAODING against Baoding) and kEmpty for an empty string. Only the first call changes
// the list, as the final comparison shows.
TEST(ListRules, AddEntryOutcomes) {
  Words entries = {"河北", "Baoding"};
  EXPECT_EQ(AddEntry(entries, "石家庄"), AddOutcome::kAdded);
  EXPECT_EQ(AddEntry(entries, "石家庄"), AddOutcome::kAlreadyThere);
  EXPECT_EQ(AddEntry(entries, "BAODING"), AddOutcome::kAlreadyThere);
  EXPECT_EQ(AddEntry(entries, ""), AddOutcome::kEmpty);
  EXPECT_EQ(entries, (Words{"河北", "Baoding", "石家庄"}));

  // With a cap of 5, four entries leave room for one: e brings the size to 5, and every later call
  // reports kFull. So the size check comes before the duplicate check.
  Words five = {"a", "b", "c", "d"};
  EXPECT_EQ(AddEntry(five, "e", 5), AddOutcome::kAdded);
  EXPECT_EQ(AddEntry(five, "f", 5), AddOutcome::kFull);
  EXPECT_EQ(AddEntry(five, "a", 5), AddOutcome::kFull);  // a full list says so even for a duplicate
  EXPECT_EQ(five.size(), 5u);
}

// In text, full-width commas become ASCII ones, while spaces and duplicates stay. In pieces,
// duplicates stay and empty pieces go: the second case keeps the trailing space of '钢材 ' but drops
// both spaces around ' 水泥 ', and a lone comma gives no pieces.
TEST(ListRules, TypedKeywords) {
  const struct {
    const char* typed;
    const char* text;
    Words pieces;
  } cases[] = {
      {"钢材，水泥,钢材", "钢材,水泥,钢材", {"钢材", "水泥", "钢材"}},
      {" 钢材 ,, 水泥 ", " 钢材 ,, 水泥 ", {"钢材 ", "水泥"}},
      {"，", ",", {}},
      {"单个", "单个", {"单个"}},
  };
  for (const auto& c : cases) {
    const TypedKeywords typed = ParseTypedKeywords(c.typed);
    EXPECT_EQ(typed.text, c.text) << c.typed;
    EXPECT_EQ(typed.pieces, c.pieces) << c.typed;
  }
}

// An existing equal item is moved to the front (钢材 from index 1), and a text not yet in the list
// is put ahead of everything, including the clear-history item.
TEST(ListRules, ComboTakesTheTypedTextFirstOnce) {
  EXPECT_EQ(ComboItemsWithTyped({"水泥", "钢材", "清除历史记录..."}, "钢材"),
            (Words{"钢材", "水泥", "清除历史记录..."}));
  EXPECT_EQ(ComboItemsWithTyped({"钢材", "钢材"}, "钢材"), (Words{"钢材", "钢材"}));  // first later one only
  EXPECT_EQ(ComboItemsWithTyped({"清除历史记录..."}, "新"), (Words{"新", "清除历史记录..."}));
}

// An empty list joins to an empty string with no separator; otherwise single ASCII commas go
// between entries and none at the ends.
TEST(ListRules, JoinEntries) {
  EXPECT_EQ(JoinEntries({}), "");
  EXPECT_EQ(JoinEntries({"河北", "石家庄", "长安"}), "河北,石家庄,长安");
}

}  // namespace
}  // namespace list_editing

/*
 * Tests CKeywordList, which holds two tables of category-to-items entries, plus the helpers that
 * parse and combine those entries. FirstTableItems and SecondTableItems return a category's items.
 * The Get… forms fill a caller's vector, clearing it first unless the third argument is false.
 * ItemsOfEntry parses one "category|item$item$" entry, and AddEntry adds such an entry to one
 * instance's first table only. SearchCategories names the categories that CategoryKeywords can
 * build, sometimes by joining blocks from both tables, and CategoryKeywords gives nullopt for any
 * other name.
 */
#include "keywords/keyword_list.h"

#include <gtest/gtest.h>

#include "keywords/search_categories.h"
#include "service/account_profile.h"

namespace keywords {
namespace {

using Words = std::vector<std::string>;

TEST(KeywordList, LooksUpEachTableByCategory) {
  const CKeywordList list;
  struct Case {
    bool second;
    const char* category;
    size_t count;
    const char* first;
    const char* last;
  };
  // Each case names the table to use (false for the first, true for the second), the category, the
  // expected item count and the first and last items.
  const Case cases[] = {
      {false, "常用短语", 20, "随车装", "货到就卸，不压车！"},
      {false, "其它", 19, "长", "北"},
      {false, "货物中类", 22, "原料", "石油及制品"},
      {false, "车辆长度", 22, "4米", "13米"},
      {false, "车辆类型", 23, "挂车", "其它车型"},
      {false, "运费", 5, "价格高", "全价"},
      {true, "其它", 19, "煤炭", "收割机"},
      {true, "其它车型", 3, "罐车", "底盘车"},
      {true, "水果", 10, "梨", "柿子"},
  };
  for (const Case& c : cases) {
    const Words items = c.second ? list.SecondTableItems(c.category) : list.FirstTableItems(c.category);
    // ASSERT stops the case before front() and back() could read an empty vector.
    ASSERT_EQ(items.size(), c.count) << c.category;
    EXPECT_EQ(items.front(), c.first) << c.category;
    EXPECT_EQ(items.back(), c.last) << c.category;
  }
  // Items keep their own full-width punctuation, whole.
  const Words phrases = list.FirstTableItems("常用短语");
  EXPECT_EQ(phrases[2], "车已定好，");
  EXPECT_EQ(phrases[13], "今天定车，明早装货，");
  EXPECT_EQ(phrases[17], "货已定，请勿打扰。");
}

TEST(KeywordList, UnknownCategoryAndAppendMode) {
  const CKeywordList list;
  Words items = {"kept"};
  // By default the out vector is cleared even when the category is unknown.
  list.GetFirstTableItems("没有这类", items);
  EXPECT_TRUE(items.empty());  // cleared, nothing added
  items = {"kept"};
  // With false, the call appends, so an unknown category leaves the existing contents as they
  // were.
  list.GetFirstTableItems("没有这类", items, false);
  EXPECT_EQ(items, Words{"kept"});
  list.GetSecondTableItems("包装", items, false);
  EXPECT_EQ(items, (Words{"kept", "袋装", "桶装", "箱装"}));
  // A category of one table is not looked up in the other.
  EXPECT_TRUE(list.SecondTableItems("单位").empty());
  EXPECT_TRUE(list.FirstTableItems("蔬菜").empty());
}

TEST(KeywordList, ItemsOfEntry) {
  // The category is everything before the first "|". Each item must end in "$": text after the
  // last "$" is dropped, and empty items between "$$" are skipped.
  const std::pair<const char*, Words> cases[] = {
      {"单位|台$部$", {"台", "部"}},
      {"单位|台$部", {"台"}},      // after the last "$": ignored
      {"a|b|c$d$", {"b|c", "d"}},  // only the first "|" separates the category
      {"地方特色关键字|$", {}},    // an empty local keyword list offers nothing
      {"地方特色关键字|钢材$$煤炭$", {"钢材", "煤炭"}},
      {"no separator$", {}},
  };
  for (const auto& [entry, items] : cases) EXPECT_EQ(ItemsOfEntry(entry), items) << entry;
}

TEST(KeywordList, LocalKeywordEntryJoinsTheFirstTable) {
  CKeywordList list;
  EXPECT_TRUE(list.FirstTableItems(kLocalKeywordCategory).empty());
  // Both "," and ";" separate the words of the local list.
  list.AddEntry(service::LocalKeywordListEntry("钢材,煤炭;化肥"));
  EXPECT_EQ(list.FirstTableItems(kLocalKeywordCategory), (Words{"钢材", "煤炭", "化肥"}));
  // Another instance keeps its own tables.
  EXPECT_TRUE(CKeywordList().FirstTableItems(kLocalKeywordCategory).empty());
}

TEST(SearchCategories, WordsOfEachCategory) {
  CKeywordList list;
  list.AddEntry(service::LocalKeywordListEntry("钢材;煤炭"));
  EXPECT_EQ(SearchCategories(),
            (Words{"货物大类", "货物中类", "货物小类", "车辆长度", "车辆类型", "地方特色关键字"}));

  // 货物小类 joins three blocks in order. Indices 0–18 are the second table's 其它 (煤炭…收割机), 19–29 are
  // an 11-item block, and 30–39 are 水果 (梨…柿子).
  const Words small = *CategoryKeywords(list, "货物小类", {});
  ASSERT_EQ(small.size(), 19u + 11u + 10u);
  EXPECT_EQ(small[0], "煤炭");
  EXPECT_EQ(small[18], "收割机");
  EXPECT_EQ(small[19], "萝卜");
  EXPECT_EQ(small[29], "大葱");
  EXPECT_EQ(small[30], "梨");
  EXPECT_EQ(small[39], "柿子");

  const Words middle = *CategoryKeywords(list, "货物中类", {});
  // The first table's 22 货物中类 items come first (the last, 石油及制品, is at index 21), followed by six
  // more starting at 食品.
  ASSERT_EQ(middle.size(), 22u + 6u);
  EXPECT_EQ(middle[21], "石油及制品");
  EXPECT_EQ(middle[22], "食品");
  EXPECT_EQ(middle[27], "白酒");

  EXPECT_EQ(*CategoryKeywords(list, "货物大类", {}), (Words{"整车", "零担", "重货", "抛货", "泡货", "普货"}));
  EXPECT_EQ(CategoryKeywords(list, "车辆类型", {})->size(), 23u);
  // The words passed in come first, followed by the instance's local keyword entry.
  EXPECT_EQ(*CategoryKeywords(list, "地方特色关键字", {"新词", "旧词"}),
            (Words{"新词", "旧词", "钢材", "煤炭"}));
  EXPECT_FALSE(CategoryKeywords(list, "石家庄", {}).has_value());
  // 常用短语 exists in the first table but is not a search category, so it also gives nullopt.
  EXPECT_FALSE(CategoryKeywords(list, "常用短语", {}).has_value());
}

}  // namespace
}  // namespace keywords

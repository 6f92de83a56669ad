#include "mainwindow/keyword_windows/keyword_dialog.h"

#include <gtest/gtest.h>

#include "keywords/featured_keywords.h"
#include "store/config_store.h"
#include "support/isolation.h"
#include "ui/container.h"
#include "ui/controls/list.h"
#include "ui/testing/app.h"

namespace keyword_windows {
namespace {

using Words = std::vector<std::string>;

class KeywordDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store::OpenConfigStore(db_, app_.DataFolder(), [](auto&, auto&) {}).status,
              store::OpenStatus::Ready);
    for (const char* k : {"煤炭", "化肥", "钢材"}) keywords::AddFeaturedKeyword(db_, k);
  }
  void TearDown() override { db_.close(); }

  // Each row as "position keyword#id" from its two columns and tag.
  static Words Rows(const ui::testing::WindowDriver<KeywordDialog>& w) {
    Words rows;
    auto* list = w.Find<ui::List>("msglist");
    for (int i = 0; i < list->ItemCount(); ++i) {
      auto* row = dynamic_cast<ui::Container*>(list->Item(i));
      rows.push_back(row->ItemAt(0)->Text() + " " + row->ItemAt(1)->Text() + "#" +
                     std::to_string(row->Tag()));
    }
    return rows;
  }
  static bool ClickRow(const ui::testing::WindowDriver<KeywordDialog>& w, int index) {
    return ui::testing::Click(w.Find<ui::List>("msglist")->Item(index));
  }
  static std::string Id(CppSQLite3DB& db, const char* keyword) {
    for (const auto& row : keywords::FeaturedKeywords(db)) {
      if (row.keyword == keyword) return std::to_string(row.id);
    }
    return "none";
  }
  std::string Id(const char* keyword) { return Id(db_, keyword); }

  CppSQLite3DB db_;  // the test's own store, handed to the window
  ui::testing::App app_;
};

TEST_F(KeywordDialogTest, ListsNewestFirstAndAddsAtTheTopOnce) {
  auto w = app_.Open<KeywordDialog>(db_);
  ASSERT_TRUE(w) << w->LastError();
  EXPECT_EQ(Rows(w), (Words{"1 钢材#" + Id("钢材"), "2 化肥#" + Id("化肥"), "3 煤炭#" + Id("煤炭")}));

  ASSERT_TRUE(w.Click("addbtn"));  // empty edit: nothing
  EXPECT_EQ(Rows(w).size(), 3u);
  ASSERT_TRUE(w.Type("keywordedit", "煤炭"));
  ASSERT_TRUE(w.Click("addbtn"));  // an existing keyword moves to the top
  EXPECT_EQ(keywords::FeaturedKeywordTexts(db_), (Words{"煤炭", "钢材", "化肥"}));
  EXPECT_EQ(Rows(w), (Words{"1 煤炭#" + Id("煤炭"), "2 钢材#" + Id("钢材"), "3 化肥#" + Id("化肥")}));
}

TEST_F(KeywordDialogTest, MovesExchangeKeywordsAndTheSelectionFollows) {
  auto w = app_.Open<KeywordDialog>(db_);
  ASSERT_TRUE(w) << w->LastError();
  auto* list = w.Find<ui::List>("msglist");
  const Words before = Rows(w);

  ASSERT_TRUE(w.Click("upbtn"));  // nothing selected
  ASSERT_TRUE(ClickRow(w, 0));
  ASSERT_TRUE(w.Click("upbtn"));  // the top row cannot go up
  ASSERT_TRUE(ClickRow(w, 2));
  ASSERT_TRUE(w.Click("downbtn"));  // nor the bottom one down
  EXPECT_EQ(Rows(w), before);

  const std::string top_id = Id("钢材"), middle_id = Id("化肥");
  ASSERT_TRUE(ClickRow(w, 1));
  ASSERT_TRUE(w.Click("upbtn"));
  // The rows keep their numbers and ids; the keywords change places.
  EXPECT_EQ(Rows(w)[0], "1 化肥#" + top_id);
  EXPECT_EQ(Rows(w)[1], "2 钢材#" + middle_id);
  EXPECT_EQ(list->CurSel(), 0);

  // Deleting now deletes the moved keyword.
  ASSERT_TRUE(w.Click("delbtn"));
  EXPECT_EQ(keywords::FeaturedKeywordTexts(db_), (Words{"钢材", "煤炭"}));
  EXPECT_EQ(list->CurSel(), -1);

  ASSERT_TRUE(ClickRow(w, 0));
  ASSERT_TRUE(w.Click("downbtn"));
  EXPECT_EQ(keywords::FeaturedKeywordTexts(db_), (Words{"煤炭", "钢材"}));
  EXPECT_EQ(list->CurSel(), 1);
}

// Each window works on the store its opener gave it: two windows on two stores open at once show
// and change only their own keywords.
TEST_F(KeywordDialogTest, TwoWindowsOnTwoStoresKeepToTheirOwnKeywords) {
  CppSQLite3DB other;
  ASSERT_EQ(store::OpenConfigStore(other, testsupport::MakeTempDir("other"), [](auto&, auto&) {}).status,
            store::OpenStatus::Ready);
  keywords::AddFeaturedKeyword(other, "冷链");
  {
    auto mine = app_.Open<KeywordDialog>(db_);
    auto theirs = app_.Open<KeywordDialog>(other);
    ASSERT_TRUE(mine) << mine->LastError();
    ASSERT_TRUE(theirs) << theirs->LastError();
    EXPECT_EQ(Rows(theirs), (Words{"1 冷链#" + Id(other, "冷链")}));

    ASSERT_TRUE(theirs.Type("keywordedit", "水泥"));
    ASSERT_TRUE(theirs.Click("addbtn"));
    ASSERT_TRUE(ClickRow(mine, 0));
    ASSERT_TRUE(mine.Click("delbtn"));

    EXPECT_EQ(keywords::FeaturedKeywordTexts(db_), (Words{"化肥", "煤炭"}));
    EXPECT_EQ(keywords::FeaturedKeywordTexts(other), (Words{"水泥", "冷链"}));
    EXPECT_EQ(Rows(mine), (Words{"1 化肥#" + Id("化肥"), "2 煤炭#" + Id("煤炭")}));
    EXPECT_EQ(Rows(theirs), (Words{"1 水泥#" + Id(other, "水泥"), "2 冷链#" + Id(other, "冷链")}));
  }
  other.close();
}

}  // namespace
}  // namespace keyword_windows

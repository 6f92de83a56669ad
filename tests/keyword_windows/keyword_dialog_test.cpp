#include "mainwindow/keyword_windows/keyword_dialog.h"

#include <gtest/gtest.h>

#include "keywords/featured_keywords.h"
#include "store/config_store.h"
#include "ui/container.h"
#include "ui/controls/list.h"
#include "ui/testing/app.h"

namespace keyword_windows {
namespace {

using Words = std::vector<std::string>;

class KeywordDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store::OpenConfigStore(app_.DataFolder(), [](auto&, auto&) {}).status,
              store::OpenStatus::Ready);
    for (const char* k : {"煤炭", "化肥", "钢材"}) keywords::AddFeaturedKeyword(store::ConfigDB(), k);
  }
  void TearDown() override { store::ConfigDB().close(); }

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
  static std::string Id(const char* keyword) {
    for (const auto& row : keywords::FeaturedKeywords(store::ConfigDB())) {
      if (row.keyword == keyword) return std::to_string(row.id);
    }
    return "none";
  }

  ui::testing::App app_;
};

TEST_F(KeywordDialogTest, ListsNewestFirstAndAddsAtTheTopOnce) {
  auto w = app_.Open<KeywordDialog>();
  ASSERT_TRUE(w) << w->LastError();
  EXPECT_EQ(Rows(w), (Words{"1 钢材#" + Id("钢材"), "2 化肥#" + Id("化肥"), "3 煤炭#" + Id("煤炭")}));

  ASSERT_TRUE(w.Click("addbtn"));  // empty edit: nothing
  EXPECT_EQ(Rows(w).size(), 3u);
  ASSERT_TRUE(w.Type("keywordedit", "煤炭"));
  ASSERT_TRUE(w.Click("addbtn"));  // an existing keyword moves to the top
  EXPECT_EQ(keywords::FeaturedKeywordTexts(store::ConfigDB()), (Words{"煤炭", "钢材", "化肥"}));
  EXPECT_EQ(Rows(w), (Words{"1 煤炭#" + Id("煤炭"), "2 钢材#" + Id("钢材"), "3 化肥#" + Id("化肥")}));
}

TEST_F(KeywordDialogTest, MovesExchangeKeywordsAndTheSelectionFollows) {
  auto w = app_.Open<KeywordDialog>();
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
  EXPECT_EQ(keywords::FeaturedKeywordTexts(store::ConfigDB()), (Words{"钢材", "煤炭"}));
  EXPECT_EQ(list->CurSel(), -1);

  ASSERT_TRUE(ClickRow(w, 0));
  ASSERT_TRUE(w.Click("downbtn"));
  EXPECT_EQ(keywords::FeaturedKeywordTexts(store::ConfigDB()), (Words{"煤炭", "钢材"}));
  EXPECT_EQ(list->CurSel(), 1);
}

}  // namespace
}  // namespace keyword_windows

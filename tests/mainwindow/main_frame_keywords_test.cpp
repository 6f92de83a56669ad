// The keyword windows as the main window opens them, against freightd.
#include <gtest/gtest.h>

#include "main_frame_fixture.h"
#include "mainwindow/message_list/row_text.h"
#include "store/config_store.h"
#include "ui/testing/app.h"

namespace mainframe_test {
namespace {

// Publishes the notice before login, so its row is already listed when the keyword is saved; the
// test then shows that this same row is composed differently afterwards.
TEST_F(MainFrameTest, SavingHighlightKeywordsRehighlightsTheRowsAlreadyShown) {
  ASSERT_NE(AdminPost("/publish", {{"city", "北京"}, {"text", "北京到上海冷链货源20吨"}}), "failed");
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  const feed::CMessageElementUI* row = nullptr;
  // Polls until some slot holds the published notice; once row is set, the loop stops at that
  // first match.
  ASSERT_TRUE(app_.WaitFor([&] {
    for (int32_t slot = 0; slot < master->SlotCount() && !row; ++slot) {
      const auto* r = master->RowAt(slot);
      if (r && r->Message.find("冷链货源") != std::string::npos) row = r;
    }
    return row != nullptr;
  }));
  // A word followed by a closing colour tag is how a highlighted keyword is composed, so this
  // shows the row starts unmarked.
  EXPECT_EQ(message_list::ComposeRowText(*row, *master).find("冷链{/c}"), std::string::npos);

  std::string opened;
  // Runs when the modal opens: records class and title, types the word, adds it, saves, then waits
  // until the dialog closes or returns 1.
  app_.dialogs().OnModal([&](ui::Window& dialog) {
    opened = dialog.ClassName() + " " + dialog.Title();
    EXPECT_TRUE(ui::testing::Click(dialog.FindControl("search2btn")));
    EXPECT_TRUE(ui::testing::TypeText(dialog.FindControl("keywordedit"), "冷链"));
    EXPECT_TRUE(ui::testing::Click(dialog.FindControl("addmykeybtn")));
    EXPECT_TRUE(ui::testing::Click(dialog.FindControl("savebtn")));
    EXPECT_TRUE(app_.WaitFor([&] { return !dialog.IsCreated() || dialog.Result() == 1; }));
    return dialog.Result();
  });
  // The dialog is reached only through the menu that mgrbtn opens.
  ASSERT_TRUE(w.Click("mgrbtn"));
  ASSERT_NE(w->LastOpenedMenu(), nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_highkeyword"));
  ASSERT_TRUE(app_.WaitFor([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, "LightKeyWordDialog 列表信息高亮关键字设置");

  // The row already in the list is drawn with the new word marked, without any new notice.
  ASSERT_TRUE(app_.WaitFor([&] { return master->Keywords() == std::vector<std::string>{"冷链"}; }));
  EXPECT_NE(message_list::ComposeRowText(*row, *master).find("冷链{/c}"), std::string::npos);
}

TEST_F(MainFrameTest, FeaturedKeywordMenuItemOpensItsWindow) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  std::string opened;
  app_.dialogs().OnModal([&](ui::Window& dialog) {
    opened = dialog.ClassName() + " " + dialog.Title();
    EXPECT_TRUE(ui::testing::TypeText(dialog.FindControl("keywordedit"), "冷链"));
    EXPECT_TRUE(ui::testing::Click(dialog.FindControl("addbtn")));
    // The handler only presses add and returns 0, so the table check below shows that add alone
    // stores the word.
    return 0;
  });
  ASSERT_TRUE(w.Click("mgrbtn"));
  ASSERT_NE(w->LastOpenedMenu(), nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_tskeyword"));
  ASSERT_TRUE(app_.WaitFor([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, "KeywordDialog 定制特色关键字");
  // Reads the stored word straight from the test database.
  EXPECT_EQ(db_.execQuery("select keyword from Featurekeyword_tbl").getStringField(0), "冷链");
}

}  // namespace
}  // namespace mainframe_test

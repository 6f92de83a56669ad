// The main window while the service is gone and when it is back: the user is told, and the city
// chosen in the tree meanwhile is the one the feed shows afterwards.
#include <gtest/gtest.h>

#include "main_frame_fixture.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "ui/testing/app.h"

namespace mainframe_test {
namespace {

constexpr auto kReconnectDeadline = std::chrono::seconds(30);

TEST_F(MainFrameTest, ALostConnectionIsShownAndTheCityChosenMeanwhileIsWatchedAfter) {
  auto w = OpenWithTheFeedAnnounced();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  auto* tree = w.Find<city_tree::GameListUI>("gamelist");
  ASSERT_NE(tree, nullptr);
  ui::Control* account = w.Find("txtusername");
  EXPECT_EQ(account->Text(), "demo");

  StopService();
  ASSERT_TRUE(app_.WaitFor([&] { return account->Text() == main_frame::kReconnectingText; }));

  // A city chosen while nothing reaches the service.
  city_tree::CityTreeNode* hebei = TreeNode(*tree, "河北");
  ASSERT_NE(hebei, nullptr);
  ASSERT_TRUE(ui::testing::Click(hebei->row));
  city_tree::CityTreeNode* shijiazhuang = TreeNode(*tree, "石家庄");
  ASSERT_NE(shijiazhuang, nullptr);
  ASSERT_TRUE(ui::testing::Click(shijiazhuang->row));

  StartServiceAgain();
  ASSERT_TRUE(app_.WaitFor([&] { return account->Text() == "demo"; }, kReconnectDeadline));
  ASSERT_TRUE(app_.WaitFor([&] {
    return w.Find("txtcurcitynotify")->Text() == "{f 微软雅黑 13}石家庄(0311){/f}";
  })) << w.Find("txtcurcitynotify")->Text();
  ASSERT_TRUE(app_.WaitFor([&] {
    const auto* top = master->RowAtDisplayRow(0);
    return top && !top->Message.empty() && top->CityID == 311;
  }));
  EXPECT_EQ(client_->Operations().WatchedCity(), "石家庄");
  EXPECT_TRUE(app_.dialogs().Entries().empty());
}

}  // namespace
}  // namespace mainframe_test

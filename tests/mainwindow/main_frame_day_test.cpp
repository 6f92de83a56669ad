// The main window over a user's day: logging out and back in, another account in the same window.
#include <gtest/gtest.h>

#include "main_frame_fixture.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "store/config_store.h"
#include "store/saved_accounts.h"
#include "ui/testing/app.h"

namespace mainframe_test {
namespace {

TEST_F(MainFrameTest, AfterLoggingOutTheNextAccountGetsALiveFeedAndItsOwnSettings) {
  store::SavedAccounts accounts(db_);
  accounts.SaveLogin("restricted", "restricted", true, false);
  db_.execDML("update Account_tbl set isplaysound=0 where username='restricted'");
  accounts.SaveLogin("demo", "demo", true, true);
  db_.execDML("update Account_tbl set isplaysound=1 where username='demo'");

  auto w = OpenWithTheFeedAnnounced();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->TelephoneMode(), 0);
  EXPECT_TRUE(w->SearchSoundOn());
  EXPECT_TRUE(w->AutomaticLoginOn());
  // The service watches 北京 for this session, the default city of the next account too.
  ASSERT_TRUE(w.Click("usermenu"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_user_logout"));
  ASSERT_TRUE(app_.WaitFor([&] { return login_windows_ == 1; }));

  // Another account with the same default city, in the same window, as its login window would.
  const size_t city_changes = watcher_.Calls(3).size();
  ASSERT_EQ(Login("restricted", "restricted"), 0);
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(3).size() > city_changes; }))
      << "the new session watches no city";
  ASSERT_TRUE(app_.WaitFor([&] { return w.Find("txtusername")->Text() == "restricted"; }));
  Drain(w);
  EXPECT_EQ(master->TelephoneMode(), 1);
  EXPECT_EQ(List(w, "Search")->TelephoneMode(), 1);
  EXPECT_FALSE(w->SearchSoundOn());
  EXPECT_FALSE(w->AutomaticLoginOn());
  EXPECT_EQ(client_->Operations().WatchedCity(), "北京");

  // The feed is live: a notice another client publishes for the city reaches it.
  const int32_t before = master->SlotCount();
  OtherClient publisher(ports_.tcp);
  ASSERT_EQ(publisher.Login("pub1", "publisher1"), 0);
  ASSERT_TRUE(publisher.client->LogisticInfoSend(1, "北京", "石家庄", "注销之后的新货源", "13800001111"));
  ASSERT_TRUE(app_.WaitFor([&] { return master->SlotCount() == before + 1; }));
  ASSERT_NE(master->RowAtDisplayRow(0), nullptr);
  EXPECT_NE(master->RowAtDisplayRow(0)->Message.find("注销之后的新货源"), std::string::npos);
  EXPECT_EQ(w->CityCount(), before + 1);
}

TEST_F(MainFrameTest, TheTreeHighlightFollowsTheWatchedCity) {
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  auto* tree = w.Find<city_tree::GameListUI>("gamelist");
  ASSERT_TRUE(ui::testing::Click(TreeNode(*tree, "河北")->row));
  ASSERT_TRUE(ui::testing::Click(TreeNode(*tree, "石家庄")->row));
  ASSERT_TRUE(
      app_.WaitFor([&] { return w.Find("txtcurcitynotify")->Text() == "{f 微软雅黑 13}石家庄(0311){/f}"; }));

  // Logged out and in again: the feed is back on the profile's city, and so is the highlight.
  ASSERT_TRUE(w.Click("usermenu"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_user_logout"));
  ASSERT_EQ(Login(), 0);
  ASSERT_TRUE(
      app_.WaitFor([&] { return w.Find("txtcurcitynotify")->Text() == "{f 微软雅黑 13}北京(010){/f}"; }));
  ASSERT_GE(tree->CurSel(), 0) << "the highlight stayed behind";
  const city_tree::CityTreeNode* highlighted = tree->NodeOfRow(tree->Item(tree->CurSel()));
  ASSERT_NE(highlighted, nullptr);
  EXPECT_TRUE(highlighted->IsCity());
  EXPECT_EQ(highlighted->text, "北京");
}

TEST_F(MainFrameTest, ATypeChosenWhileReconnectingKeepsTheWatchedCity) {
  auto w = OpenWithTheFeedAnnounced();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  ASSERT_NE(master, nullptr);
  ui::Control* account = w.Find("txtusername");

  StopService();
  ASSERT_TRUE(app_.WaitFor([&] { return account->Text() == main_frame::kReconnectingText; }));
  ASSERT_TRUE(w.Click("menumsgbtn"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_carmsg"));
  EXPECT_EQ(client_->Operations().WatchedCity(), "北京");

  StartServiceAgain();
  ASSERT_TRUE(app_.WaitFor([&] { return account->Text() == "demo"; }, std::chrono::seconds(30)));
  ASSERT_TRUE(app_.WaitFor([&] {
    const auto changes = watcher_.Calls(3);
    return !changes.empty() && changes.back().ResultCode() == 0;
  }));
  ASSERT_TRUE(app_.WaitFor([&] {
    return w.Find("txtcurcitynotify")->Text() == "{f 微软雅黑 13}北京(010){/f}";
  })) << w.Find("txtcurcitynotify")->Text();
  EXPECT_EQ(client_->Operations().WatchedType(), 1);
}

}  // namespace
}  // namespace mainframe_test

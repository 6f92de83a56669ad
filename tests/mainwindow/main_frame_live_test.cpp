// The main window against freightd on loopback: the city feed after login, live notices of a
// second client, operator orders and notices.
#include <gtest/gtest.h>

#include "main_frame_fixture.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/popups/popup_dialog.h"
#include "ui/testing/app.h"

namespace mainframe_test {
namespace {

// The notices of one page of a feed; the service sends the first page by itself.
constexpr int32_t kPageSize = 30;

TEST_F(MainFrameTest, CityFeedFillsAfterLoginAndGrowsWithLiveNotices) {
  // More notices than one page, so that the oldest ones come with a later page.
  for (int i = 0; i < kPageSize + 1; ++i) {
    ASSERT_NE(AdminPost("/publish", {{"city", "北京"}, {"text", "北京第" + std::to_string(i) + "条货源"}}),
              "failed");
  }
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  ASSERT_NE(master, nullptr);

  // The count reply announces the feed, then page 1 (the 30 newest) arrives by itself.
  ASSERT_TRUE(app_.WaitFor([&] { return master->Announced() > 0; }));
  const int32_t n = master->Announced();
  ASSERT_GT(n, kPageSize);
  EXPECT_EQ(w->CityCount(), n);
  EXPECT_EQ(w.Find("txtcurcitycounter")->Text(), "{f 微软雅黑 13}共" + std::to_string(n) + "条信息{/f}");
  EXPECT_EQ(w.Find("txtcurcitynotify")->Text(), "{f 微软雅黑 13}北京(010){/f}");
  ASSERT_TRUE(app_.WaitFor([&] {
    for (int32_t slot = n - kPageSize; slot < n; ++slot) {
      if (!master->RowAt(slot) || master->RowAt(slot)->Message.empty()) return false;
    }
    return true;
  }));
  EXPECT_EQ(w.Find("txtusername")->Text(), "demo");

  // A notice that a second client publishes for the watched city appears at the top.
  OtherClient publisher(ports_.tcp);
  ASSERT_EQ(publisher.Login("pub1", "publisher1"), 0);
  ASSERT_TRUE(publisher.client->LogisticInfoSend(1, "北京", "石家庄", "独一无二的钢材20吨", "13800001111"));
  ASSERT_TRUE(app_.WaitFor([&] { return master->SlotCount() == n + 1; }));
  ASSERT_NE(master->RowAt(n), nullptr);
  EXPECT_NE(master->RowAt(n)->Message.find("独一无二的钢材20吨"), std::string::npos);
  EXPECT_EQ(master->RowAtDisplayRow(0), master->RowAt(n));
  EXPECT_EQ(w->CityCount(), n + 1);
  EXPECT_EQ(w.Find("txtcurcitycounter")->Text(), "{f 微软雅黑 13}共" + std::to_string(n + 1) + "条信息{/f}");

  // Scrolling to the oldest notices asks for their page, which fills the oldest slots.
  EXPECT_TRUE(watcher_.Calls(4).empty());
  EXPECT_TRUE(!master->RowAt(0) || master->RowAt(0)->Message.empty());
  ASSERT_TRUE(w.Click("nextpage"));
  ASSERT_TRUE(app_.WaitFor([&] { return master->RowAt(0) && !master->RowAt(0)->Message.empty(); }));
  EXPECT_FALSE(watcher_.Calls(4).empty());
}

TEST_F(MainFrameTest, ClickingACityInTheTreeSwitchesTheFeed) {
  auto w = OpenWithTheFeedAnnounced();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  auto* tree = w.Find<city_tree::GameListUI>("gamelist");
  ASSERT_NE(master, nullptr);
  ASSERT_NE(tree, nullptr);

  city_tree::CityTreeNode* hebei = TreeNode(*tree, "河北");
  ASSERT_NE(hebei, nullptr);
  ASSERT_TRUE(ui::testing::Click(hebei->row));  // opens the province
  ASSERT_TRUE(hebei->expanded);
  city_tree::CityTreeNode* shijiazhuang = TreeNode(*tree, "石家庄");
  ASSERT_NE(shijiazhuang, nullptr);
  ASSERT_TRUE(ui::testing::Click(shijiazhuang->row));

  ASSERT_TRUE(app_.WaitFor([&] {
    return w.Find("txtcurcitynotify")->Text() == "{f 微软雅黑 13}石家庄(0311){/f}";
  })) << w.Find("txtcurcitynotify")->Text();
  // The new city's notices fill the feed: its newest notice is from 石家庄's feed.
  ASSERT_TRUE(app_.WaitFor([&] {
    const auto* top = master->RowAtDisplayRow(0);
    return top && !top->Message.empty() && top->CityID == 311;
  }));
  EXPECT_EQ(w->CityCount(), master->Announced());
}

TEST_F(MainFrameTest, OperatorNoticeAndOfflineOrderReachTheWindow) {
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  ASSERT_TRUE(app_.WaitFor([&] { return w->CityCount() > 0; }));

  EXPECT_EQ(AdminPost("/notice", {{"title", "系统通知"}, {"content", "今晚十点维护"}, {"account", "demo"}}),
            "1\n");
  ASSERT_TRUE(app_.WaitFor([&] { return !popups::PopupDialog::OpenNotices().empty(); }));
  EXPECT_EQ(popups::PopupDialog::OpenNotices().back()->TitleText(), "系统通知");
  EXPECT_EQ(popups::PopupDialog::OpenNotices().back()->MessageText(), "今晚十点维护");
  popups::PopupDialog::CloseAll();

  EXPECT_EQ(AdminPost("/offline", {{"account", "demo"}, {"reason", "系统维护"}}), "1\n");
  ASSERT_TRUE(app_.WaitFor([&] { return ended_ == 1; }));
  EXPECT_TRUE(app_.dialogs().Said("系统维护"));
  EXPECT_EQ(app_.dialogs().Last().caption, "下线通知");
  EXPECT_EQ(client_->ClientStateOf(), sotp::kClientStopped);
}

}  // namespace
}  // namespace mainframe_test

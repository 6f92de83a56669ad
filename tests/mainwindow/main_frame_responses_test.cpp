// The response handler's signs and the window messages they lead to, fed as the dispatch thread
// would feed them (the window is open; no session is needed for these).
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "login/login_dialog.h"
#include "main_frame_fixture.h"
#include "mainwindow/feed/feed_limits.h"
#include "mainwindow/main_frame/alert_sound.h"
#include "mainwindow/popups/popup_dialog.h"
#include "messages/window_messages.h"
#include "support/wait.h"
#include "ui/menu.h"

namespace mainframe_test {
namespace {

using sotp::zavParameter;

TEST_F(MainFrameTest, CountRepliesResetTheFeedsAndLiveNoticesGrowTheCounters) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  auto* results = List(w, "Search");
  ASSERT_TRUE(master && results);

  w->ResponseArrived(Reply(3, 0, {zavParameter::Int("MsgCount", 250)}));
  ASSERT_TRUE(app_.WaitFor([&] { return master->Announced() == 250; }));
  EXPECT_EQ(master->SlotCount(), 250);
  EXPECT_EQ(w->CityCount(), 250);
  EXPECT_EQ(w.Find("txtcurcitycounter")->Text(), "{f 微软雅黑 13}共250条信息{/f}");
  EXPECT_EQ(w.Find("txtcurcitycounter")->FixedWidth(), 100);

  // A page notice lands in its slot; a live one is appended and counted.
  w->ResponseArrived(Notice(2, 0, "第一页最新的货"));
  w->ResponseArrived(Notice(10, -1, "刚发布的车"));
  ASSERT_TRUE(app_.WaitFor([&] { return master->SlotCount() == 251; }));
  ASSERT_NE(master->RowAt(249), nullptr);
  EXPECT_EQ(master->RowAt(249)->Message, "第一页最新的货");
  EXPECT_EQ(master->RowAt(250)->Message, "刚发布的车");
  EXPECT_EQ(master->RowAt(250)->SendTime, "08:31:05");
  EXPECT_EQ(w.Find("txtcurcitycounter")->Text(), "{f 微软雅黑 13}共251条信息{/f}");

  // Negative counts reset to empty; the search list takes signs 6 and 22.
  w->ResponseArrived(Reply(6, 0, {zavParameter::Int("MsgCount", -5)}));
  ASSERT_TRUE(
      app_.WaitFor([&] { return w.Find("txtsearchcounter")->Text() == "{f 微软雅黑 13} 共0条信息{/f}"; }));
  w->ResponseArrived(Reply(22, 0, {zavParameter::Int("MsgCount", 3)}));
  ASSERT_TRUE(app_.WaitFor([&] { return results->Announced() == 3; }));
  w->ResponseArrived(Notice(11, 2, "最早的结果"));
  w->ResponseArrived(Notice(12, -1, "新的结果"));
  ASSERT_TRUE(app_.WaitFor([&] { return results->SlotCount() == 4; }));
  EXPECT_EQ(results->RowAt(0)->Message, "最早的结果");
  EXPECT_EQ(w->SearchCount(), 4);
  EXPECT_EQ(w.Find("txtsearchcounter")->Text(), "{f 微软雅黑 13} 共4条信息{/f}");
  EXPECT_EQ(w->Sound().PlayRequests(), 0);  // the search sound is off

  // A count reply puts automatic scrolling back on.
  ASSERT_TRUE(w.Click("mainscrollbtn"));
  EXPECT_EQ(w.Find("mainscrollbtn")->Text(), "停止");
  EXPECT_FALSE(master->AutomaticScrolling());
  w->ResponseArrived(Reply(3, 0, {zavParameter::Int("MsgCount", 10)}));
  ASSERT_TRUE(app_.WaitFor([&] { return master->Announced() == 10; }));
  EXPECT_EQ(w.Find("mainscrollbtn")->Text(), "滚动");
  EXPECT_TRUE(master->AutomaticScrolling());
}

// The dispatch thread may hand over a live notice just before a count reply that already counts
// it: the window applies both in order, and the counter ends equal to the rows.
TEST_F(MainFrameTest, ACountReplyRightAfterALiveNoticeLeavesTheCounterEqualToTheRows) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  w->ResponseArrived(Reply(3, 0, {zavParameter::Int("MsgCount", 99)}));
  ASSERT_TRUE(app_.WaitFor([&] { return master->Announced() == 99; }));
  w->ResponseArrived(Notice(10, -1, "计数之前到的车"));
  w->ResponseArrived(Reply(3, 0, {zavParameter::Int("MsgCount", 100)}));
  Drain(w);
  EXPECT_EQ(master->SlotCount(), 100);
  EXPECT_EQ(w->CityCount(), master->SlotCount());
  EXPECT_EQ(w.Find("txtcurcitycounter")->Text(), "{f 微软雅黑 13}共100条信息{/f}");
}

// A service pushing faster than the window handles its posts: the posts waiting for the window
// stay within their bound, and once the window catches up the counter counts every notice, the
// list keeps its newest rows and a refusal sent behind the flood still reaches the user.
TEST_F(MainFrameTest, AFloodOfLiveNoticesWaitsWithinItsBoundAndTheWindowCatchesUp) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  ASSERT_TRUE(master);
  constexpr int32_t kAnnounced = 40;
  constexpr int32_t kFlood = feed::kMaxLiveRowsPerList + 5'000;
  w->ResponseArrived(Reply(3, 0, {zavParameter::Int("MsgCount", kAnnounced)}));
  w->ResponseArrived(Notice(2, 0, "洪水之前的一页"));
  // The window's thread is this one: nothing is handled while the flood is posted.
  std::size_t most_waiting = 0;
  for (int32_t i = 0; i < kFlood; ++i) {
    w->ResponseArrived(Notice(10, -1, "洪水" + std::to_string(i)));
    most_waiting = std::max(most_waiting, w->WaitingPosts());
  }
  w->ResponseArrived(Reply(6, 21, {zavParameter::Text("Message", "洪水之后的拒绝")}));
  EXPECT_LE(most_waiting, static_cast<std::size_t>(feed::kMaxLiveRowsPerList) + 1);

  ASSERT_TRUE(app_.WaitFor([&] { return w->WaitingPosts() == 0; }, std::chrono::seconds(60)));
  EXPECT_EQ(w->CityCount(), kAnnounced + kFlood);
  EXPECT_EQ(w.Find("txtcurcitycounter")->Text(),
            "{f 微软雅黑 13}共" + std::to_string(kAnnounced + kFlood) + "条信息{/f}");
  EXPECT_EQ(master->SlotCount(), kAnnounced + kFlood);
  EXPECT_EQ(master->RowCount(), feed::kMaxLiveRowsPerList);
  ASSERT_NE(master->RowAt(master->SlotCount() - 1), nullptr);
  EXPECT_EQ(master->RowAt(master->SlotCount() - 1)->Message, "洪水" + std::to_string(kFlood - 1));
  EXPECT_EQ(master->RowAt(kAnnounced - 1), nullptr) << "the page row before the flood went with the oldest";
  ASSERT_TRUE(app_.WaitFor([&] { return !app_.dialogs().Entries().empty(); }));
  EXPECT_EQ(app_.dialogs().Last().text, "洪水之后的拒绝");
}

TEST_F(MainFrameTest, RefusedSearchesTellTheUserAndKeepTheResults) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  auto* results = List(w, "Search");
  ASSERT_TRUE(results);
  w->ResponseArrived(Reply(6, 0, {zavParameter::Int("MsgCount", 3)}));
  ASSERT_TRUE(app_.WaitFor([&] { return results->Announced() == 3; }));
  const struct {
    int sign, result;
    std::string text, shown;
  } cases[] = {
      {6, 21, "市级用户不能搜索本市以外的信息！", "市级用户不能搜索本市以外的信息！"},
      {23, 20, "搜索的城市或关键字太多，请减少后再搜索", "搜索的城市或关键字太多，请减少后再搜索"},
      {6, -1, "", "搜索未能完成，请稍后再试。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    app_.dialogs().Clear();
    w->ResponseArrived(Reply(c.sign, c.result, {zavParameter::Text("Message", c.text)}));
    ASSERT_TRUE(app_.WaitFor([&] { return !app_.dialogs().Entries().empty(); }));
    EXPECT_EQ(app_.dialogs().Last().text, c.shown);
    EXPECT_EQ(app_.dialogs().Last().caption, "提示");
  }
  EXPECT_EQ(results->Announced(), 3);
  EXPECT_EQ(w->SearchCount(), 3);
}

TEST_F(MainFrameTest, LiveSearchHitsRingOnlyWithTheSearchSoundOn) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  w->ResponseArrived(Reply(6, 0, {zavParameter::Int("MsgCount", 0)}));
  ASSERT_TRUE(w.Click("mgrbtn"));
  ui::Menu* menu = w->LastOpenedMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(menu, "menu_searchsound"));
  ASSERT_TRUE(w->SearchSoundOn());

  w->ResponseArrived(Notice(12, -1, "响铃的结果"));
  ASSERT_TRUE(app_.WaitFor([&] { return w->SearchCount() == 1; }));
  EXPECT_EQ(w->Sound().PlayRequests(), 1);

  // The menu shows the sound as checked now.
  ASSERT_TRUE(w.Click("mgrbtn"));
  ASSERT_NE(w->LastOpenedMenu(), nullptr);
  EXPECT_EQ(w->LastOpenedMenu()->Item(2)->Text(), "{i checkbox_p.png}{/i} 搜索提示音");
}

TEST_F(MainFrameTest, LoginRepliesShowTheirTextsAndReopenTheLoginWindow) {
  struct Case {
    int result;
    std::string message;
    bool login_window_open;
    std::string shown;  // empty: nothing
    std::string caption;
    int reopened;
  };
  const Case cases[] = {
      {11, "", false, "用户名或密码错误！", "提示", 1},
      {10, "", false, "此帐号已登录！", "提示", 1},
      {12, "", false, "您登录的用户已被锁定！", "提示", 1},
      {11, "", true, "", "", 0},  // the open login window reports it itself
      {-1, "", false, "服务器错误！", "错误", 0},
      {-1, "帐号已过期", false, "帐号已过期", "错误", 0},
      {7, "", false, "", "", 0},
  };
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    app_.dialogs().Clear();
    login_windows_ = 0;
    login::LoginWindowOpen() = c.login_window_open;
    std::vector<zavParameter> params;
    if (!c.message.empty()) params.push_back(zavParameter::Text("Message", c.message));
    client_->Session().Receive(Reply(1, c.result, params));  // as the dispatch thread would
    Drain(w);
    if (c.shown.empty()) {
      EXPECT_TRUE(app_.dialogs().Entries().empty());
    } else {
      ASSERT_FALSE(app_.dialogs().Entries().empty());
      EXPECT_EQ(app_.dialogs().Entries().front().text, c.shown);
      EXPECT_EQ(app_.dialogs().Entries().front().caption, c.caption);
    }
    if (c.reopened) {
      ASSERT_TRUE(app_.WaitFor([&] { return login_windows_ == c.reopened; }));
    }
    EXPECT_EQ(login_windows_, c.reopened);
  }
  login::LoginWindowOpen() = false;
  EXPECT_FALSE(w->AutomaticLoginOn());
  EXPECT_EQ(ended_, 0);
}

TEST_F(MainFrameTest, OfflineOrdersTellTheUserAndEndTheClient) {
  struct Case {
    int sign;
    std::vector<zavParameter> params;
    std::string text;
  };
  const Case cases[] = {
      {15, {zavParameter::Text("Reason", "系统维护")}, "系统维护"},
      {14, {}, "您的帐号已在别处登录，您被迫下线！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sign);
    app_.dialogs().Clear();
    ended_ = 0;
    auto w = Open();
    ASSERT_TRUE(w) << w->LastError();
    client_->Session().Receive(Pushed(c.sign, c.params));
    ASSERT_TRUE(app_.WaitFor([&] { return ended_ == 1; }));
    ASSERT_EQ(app_.dialogs().Entries().size(), 1u);
    EXPECT_EQ(app_.dialogs().Last().text, c.text);
    EXPECT_EQ(app_.dialogs().Last().caption, "下线通知");
    EXPECT_EQ(client_->ClientStateOf(), sotp::kClientStopped);
  }
}

TEST_F(MainFrameTest, ServiceNoticePopsUpAndPublishTimeoutsAreReported) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  client_->Session().Receive(
      Pushed(16, {zavParameter::Text("Title", "维护通知"), zavParameter::Text("Content", "今晚停机")}));
  ASSERT_TRUE(app_.WaitFor([&] { return !popups::PopupDialog::OpenNotices().empty(); }));
  EXPECT_EQ(popups::PopupDialog::OpenNotices().back()->TitleText(), "维护通知");
  EXPECT_EQ(popups::PopupDialog::OpenNotices().back()->MessageText(), "今晚停机");
  popups::PopupDialog::CloseAll();

  // Only a timed-out publish (sign 7) is reported; a re-publish (8) is not.
  w->CallTimedOut(4, 8, false);
  w->CallTimedOut(5, 7, false);
  ASSERT_TRUE(app_.WaitFor([&] { return !app_.dialogs().Entries().empty(); }));
  ASSERT_EQ(app_.dialogs().Entries().size(), 1u);
  EXPECT_EQ(app_.dialogs().Last().text, "因网络错误，信息发布失败，请尝试重新发布。");
  EXPECT_EQ(app_.dialogs().Last().caption, "提示");
}

// Two notices that arrive before the window handled the first are both shown, each with its own
// texts.
TEST_F(MainFrameTest, NoticesPushedBackToBackAreEachShownWithTheirOwnTexts) {
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  // Called after the window: once it has seen both notices, the window has had them too.
  Watcher behind_window;
  client_->RegisterHandler(&behind_window);
  ASSERT_EQ(AdminPost("/notice", {{"title", "第一条"}, {"content", "甲"}}), "1\n");
  ASSERT_EQ(AdminPost("/notice", {{"title", "第二条"}, {"content", "乙"}}), "1\n");
  // No event loop runs meanwhile, so the window handles neither post before both have arrived.
  ASSERT_TRUE(testsupport::WaitFor([&] { return behind_window.Calls(16).size() == 2; }));
  client_->UnregisterHandler(&behind_window);
  ASSERT_TRUE(app_.WaitFor([&] { return popups::PopupDialog::OpenNotices().size() == 2; }));
  std::set<std::pair<std::string, std::string>> shown;
  for (const auto* notice : popups::PopupDialog::OpenNotices())
    shown.emplace(notice->TitleText(), notice->MessageText());
  popups::PopupDialog::CloseAll();
  EXPECT_EQ(shown, (std::set<std::pair<std::string, std::string>>{{"第一条", "甲"}, {"第二条", "乙"}}));
}

TEST_F(MainFrameTest, PopupAdvertsShowOnlyCompleteElements) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  const std::string document =
      R"([{"title":"只有标题","Content":"","Width":300,"Height":200,"Delay":5,"AutoClose":true},
          {"title":"春运","Content":"物流优惠","Width":0,"Height":0,"Delay":0,"AutoClose":false}])";
  ASSERT_TRUE(
      w->Handle().Post(messages::kWindowMessage, messages::kShowPopupAdverts, 0, ui::MakePayload(document)));
  ASSERT_TRUE(app_.WaitFor([&] { return !popups::PopupDialog::OpenNotices().empty(); }));
  ASSERT_EQ(popups::PopupDialog::OpenNotices().size(), 1u);
  EXPECT_EQ(popups::PopupDialog::OpenNotices().front()->TitleText(), "春运");
  popups::PopupDialog::CloseAll();
}

TEST(AlertSound, IsAShortPcmWave) {
  const auto wave = main_frame::AlertSoundWave();
  ASSERT_GT(wave.size(), 44u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(wave.data()), 4), "RIFF");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(wave.data()) + 8, 8), "WAVEfmt ");
  const uint32_t riff_size = wave[4] | wave[5] << 8 | wave[6] << 16 | uint32_t(wave[7]) << 24;
  EXPECT_EQ(riff_size + 8, wave.size());
  EXPECT_LT(wave.size(), 200u * 1024);
}

}  // namespace
}  // namespace mainframe_test

// The user information window from the account menu, against a real freightd.
#include <gtest/gtest.h>

#include "main_frame_fixture.h"
#include "mainwindow/user_info/core/profile_labels.h"
#include "mainwindow/user_info/user_info_dialog.h"
#include "messages/window_messages.h"
#include "service/zav_base_client.h"
#include "sotp/vocabulary.h"
#include "ui/menu.h"

namespace user_info_test {
namespace {

class UserInfoWindowTest : public mainframe_test::MainFrameTest {};

std::string TextOf(ui::Window& window, const char* control) {
  ui::Control* c = window.FindControl(control);
  return c ? c->Text() : "<missing>";
}

TEST_F(UserInfoWindowTest, TheAccountMenuShowsTheReadersOwnProfile) {
  ASSERT_EQ(Login("hebei", "hebei"), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  int runs = 0;
  app_.dialogs().OnModal([&](ui::Window& window) {
    ++runs;
    EXPECT_EQ(window.ClassName(), "UserInfoDialog");
    EXPECT_EQ(window.Title(), "用户信息");
    EXPECT_EQ(dynamic_cast<user_info::UserInfoDialog&>(window).UserId(), client_->Profile().user_id);
    EXPECT_TRUE(app_.WaitFor([&] { return TextOf(window, "txtusername") == "河北用户"; }));
    EXPECT_EQ(TextOf(window, "txtusercity"), "石家庄");
    EXPECT_EQ(TextOf(window, "txtphone1"), "0311-87654321");
    // Enter closes it.
    EXPECT_TRUE(ui::testing::PressKey(window.FindControl("txtusername"), ui::KeyEvent::Key::kReturn));
    EXPECT_EQ(window.Result(), 1);
    return window.Result();
  });
  ASSERT_TRUE(w.Click("menu7"));
  ui::Menu* menu = w->LastOpenedMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(menu, "menu7_4"));
  ASSERT_TRUE(app_.WaitFor([&] { return runs == 1; }));
  EXPECT_EQ(watcher_.Calls(sotp::kSignUserInfo).size(), 1u);
}

TEST_F(UserInfoWindowTest, ARefusedAnswerLeavesTheLabelsAndEveryProfileAnswerFillsThem) {
  ASSERT_EQ(Login(), 0);
  user_info::UserInfoDialog window(*client_, 999999);  // no such user: the service refuses
  ASSERT_TRUE(window.Create(nullptr, ui::WindowOptions{user_info::kUserInfoTitle}));
  window.Show();
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(sotp::kSignUserInfo).size() == 1; }));
  EXPECT_NE(watcher_.Calls(sotp::kSignUserInfo)[0].ResultCode(), sotp::kResultOk);
  // A refusal that carried a name would not show it; posts arrive in order, so once the marker
  // shows, the refusal has been handled.
  window.ResponseArrived(Reply(sotp::kSignUserInfo, 1, {sotp::zavParameter::Text("Name", "拒绝")}));
  window.Handle().Post(messages::kWindowMessage, messages::kUserProfileArrived, 0,
                       ui::MakePayload(std::vector<user_info::LabelText>{{"txtuserrank", "marker"}}));
  ASSERT_TRUE(app_.WaitFor([&] { return TextOf(window, "txtuserrank") == "marker"; }));
  EXPECT_EQ(TextOf(window, "txtusername"), "");
  // An answer to another query fills the window too: it does not compare user ids.
  ASSERT_TRUE(client_->GetUserInfo(client_->Profile().user_id));
  ASSERT_TRUE(app_.WaitFor([&] { return TextOf(window, "txtusername") == "演示用户"; }));
  EXPECT_TRUE(ui::testing::PressKey(window.FindControl("txtusername"), ui::KeyEvent::Key::kEscape));
  EXPECT_TRUE(window.IsCreated());
  window.CloseNow(0);
}

}  // namespace
}  // namespace user_info_test

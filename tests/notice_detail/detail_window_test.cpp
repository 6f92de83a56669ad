// The detail window end to end: opened by double-clicking a row of the main window's city feed,
// against a real freightd, clicked through with real mouse events.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <filesystem>

#include "assistant_installers.h"
#include "deployment/settings.h"
#include "detail_window_fixture.h"
#include "maintenance/release_signature.h"
#include "mainwindow/user_info/user_info_dialog.h"
#include "phone_assistant/installer.h"
#include "phone_assistant/program_locator.h"
#include "platform/folders.h"
#include "release_server.h"
#include "service/zav_base_client.h"
#include "sotp/vocabulary.h"
#include "ui/controls/combo.h"
#include "ui/menu.h"
#include "ui/testing/native.h"

namespace notice_detail_test {
namespace {

namespace fs = std::filesystem;
using notice_detail::DetailDialog;
using ui::testing::Click;

// Throws std::bad_cast, failing the test, when the window is not a DetailDialog, such as the user
// information window.
DetailDialog& Detail(ui::Window& window) {
  return dynamic_cast<DetailDialog&>(window);
}

// A missing control yields a marker naming it, so a failed expectation shows which control was
// absent instead of dereferencing null.
std::string TextOf(ui::Window& window, const char* control) {
  ui::Control* c = window.FindControl(control);
  return c ? c->Text() : "<missing " + std::string(control) + ">";
}

// True only when the window has a widget and that widget is visible.
bool Shown(ui::Window& window) {
  QWidget* widget = ui::testing::WidgetOf(window);
  return widget && widget->isVisible();
}

TEST_F(DetailWindowTest, ANoticeWithoutTelephoneFetchesItOnceAndShowsItTaller) {
  OpenFeed();
  const int32_t slot = LoadedPaintedSlot();
  const std::string real_phone = Master().RowAt(slot)->Phone;
  ASSERT_FALSE(real_phone.empty());
  // An empty phone makes the window ask the service for the telephone, which should come back as
  // real_phone.
  ReplaceNotice(slot, "");
  // Counts are taken before opening, so only this window's requests are compared afterwards.
  const size_t fetched_before = watcher_.Calls(sotp::kSignInfoPhone).size();
  const size_t extracted_before = watcher_.Calls(sotp::kSignExtract).size();

  OpenDetail(slot, [&](ui::Window& window) {
    EXPECT_EQ(window.Title(), "详细信息");
    ui::Control* tel = window.FindControl("detail_tel");
    EXPECT_TRUE(app_.WaitFor([&] { return tel->Text().find(real_phone) != std::string::npos; }));
    // The fetched telephone is shown in 宋体 20 bold red, as the unchanged display settings give,
    // and takes the taller fixed height.
    EXPECT_EQ(tel->Text(), "{f 宋体 20 bold}{c #FF0000}" + real_phone + "{/c}{/f}");
    EXPECT_EQ(tel->FixedHeight(), notice_detail::kFetchedTelephoneHeight);
    // Another publisher's notice cannot be deleted.
    EXPECT_FALSE(window.FindControl("DelMsgbtn")->IsEnabled());
    // Keeps the window open until its extract request has gone out, so the counts below include
    // it.
    EXPECT_TRUE(app_.WaitFor([&] { return watcher_.Calls(sotp::kSignExtract).size() > extracted_before; }));
    return 1;
  });
  // Exactly one telephone fetch was made for this window.
  EXPECT_EQ(watcher_.Calls(sotp::kSignInfoPhone).size(), fetched_before + 1);
  // A notice that has its telephone fetches nothing.
  const int32_t other = LoadedPaintedSlot(slot);
  ASSERT_GE(other, 0);
  OpenDetail(other, [&](ui::Window& window) {
    EXPECT_EQ(Detail(window).Notice().phone, Master().RowAt(other)->Phone);
    return 1;
  });
  EXPECT_EQ(watcher_.Calls(sotp::kSignInfoPhone).size(), fetched_before + 1);
}

TEST_F(DetailWindowTest, DeletingOnesOwnNoticeChangesTheListsRowToo) {
  OpenFeed();
  // Published by the logged-in user, so reader and publisher match and the delete button is
  // enabled. The text also keeps its quote and dashes.
  const int32_t slot = PublishOwnNotice("自己的货源 删除测试 '--");
  ASSERT_GE(slot, 0);
  OpenDetail(slot, [&](ui::Window& window) {
    EXPECT_EQ(TextOf(window, "txtFromCity"), "河北石家庄");
    ui::Control* del = window.FindControl("DelMsgbtn");
    EXPECT_TRUE(del->IsEnabled());
    EXPECT_TRUE(Click(del));
    // The button is disabled right after the click, so a second deletion cannot be sent from it.
    EXPECT_FALSE(del->IsEnabled());
    EXPECT_TRUE(app_.WaitFor([&] { return app_.dialogs().Said("信息删除成功！"); }));
    return 1;
  });
  // After the window closes, the list's row carries the deleted text and state and no telephone.
  const feed::CMessageElementUI* row = Master().RowAt(slot);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Message, "此信息已删除");
  EXPECT_EQ(row->State, "已删除");
  EXPECT_EQ(row->Phone, "");
  // Repainting makes the row's display text pick up the changed message.
  Master().Invalidate();
  EXPECT_TRUE(app_.WaitFor(
      [&] { return Master().RowAt(slot)->DisplayText().find("此信息已删除") != std::string::npos; }));
  // Opened again, the deleted notice cannot be deleted twice.
  OpenDetail(slot, [&](ui::Window& window) {
    EXPECT_FALSE(window.FindControl("DelMsgbtn")->IsEnabled());
    return 1;
  });
}

// Refused answers (any non-zero result) to the telephone fetch and to a deletion change nothing:
// neither the window nor the list's row; an accepted answer on the same path does.
TEST_F(DetailWindowTest, RefusedTelephoneAndDeletionAnswersLeaveTheWindowAndTheRowAsTheyAre) {
  OpenFeed();
  const int32_t slot = PublishOwnNotice("自己的货源 拒绝测试");
  ASSERT_GE(slot, 0);
  const std::string refused_phone = "13900009999";
  OpenDetail(slot, [&](ui::Window& window) {
    ui::Control* tel = window.FindControl("detail_tel");
    const std::string tel_before = tel->Text();
    // Results 1, 2, 7 and -1 stand in for any non-zero result, negative included.
    for (int32_t refusal : {1, 2, 7, -1}) {
      SCOPED_TRACE(refusal);
      // Answers are fed straight into the window rather than coming from the service.
      Detail(window).ResponseArrived(
          Reply(sotp::kSignInfoPhone, refusal, {sotp::zavParameter::Text("Phone", refused_phone)}));
      Detail(window).ResponseArrived(Reply(sotp::kSignDeleteMine, refusal, {}));
      // Whatever the answers posted to the window has been handled when this returns.
      QCoreApplication::sendPostedEvents();
      EXPECT_EQ(tel->Text(), tel_before);
      EXPECT_TRUE(window.FindControl("DelMsgbtn")->IsEnabled());
      EXPECT_FALSE(app_.dialogs().Said("信息删除成功！"));
    }
    // The same reply with kResultOk does change the telephone, so the refusals were ignored
    // because of their result alone.
    Detail(window).ResponseArrived(
        Reply(sotp::kSignInfoPhone, sotp::kResultOk, {sotp::zavParameter::Text("Phone", refused_phone)}));
    EXPECT_TRUE(app_.WaitFor([&] { return tel->Text().find(refused_phone) != std::string::npos; }));
    return 1;
  });
  // The row was never marked deleted, since no deletion was accepted.
  ASSERT_NE(Master().RowAt(slot), nullptr);
  EXPECT_NE(Master().RowAt(slot)->Message, "此信息已删除");
  EXPECT_NE(Master().RowAt(slot)->State, "已删除");
}

TEST_F(DetailWindowTest, TheProfileButtonShowsThePublishersProfile) {
  OpenFeed();
  const int32_t slot = PublishOwnNotice("资料测试货源");
  ASSERT_GE(slot, 0);
  // Clicking "userbtn" opens the user information window as a second modal; the handler tells the
  // two apart by class name.
  OpenDetail(slot, [&](ui::Window& window) {
    if (window.ClassName() == "UserInfoDialog") {
      EXPECT_EQ(window.Title(), "用户信息");
      // The wait covers the profile being filled in after the window is shown.
      EXPECT_TRUE(app_.WaitFor([&] { return TextOf(window, "txtusername") == "演示用户"; }));
      EXPECT_EQ(TextOf(window, "txtrealname"), "张三");
      EXPECT_EQ(TextOf(window, "txtcompany"), "演示物流有限公司");
      EXPECT_EQ(TextOf(window, "txtuserrank"), "金牌会员");
      EXPECT_EQ(TextOf(window, "txtphone1"), "010-62345678");
      EXPECT_EQ(TextOf(window, "txtmobile"), "13812345678");
      EXPECT_EQ(TextOf(window, "txtwebsite"), "http://");    // the demo account has no web site
      EXPECT_EQ(TextOf(window, "txtcreditsite"), "未开通");  // nor a credit site: left alone
      EXPECT_EQ(window.FindControl("txtusername")->FixedWidth(), 200);
      return 1;
    }
    EXPECT_TRUE(Click(window.FindControl("userbtn")));
    return 1;
  });
  // Two modal runs: the detail window and the user information window.
  EXPECT_EQ(modals_run_, 2);
}

TEST_F(DetailWindowTest, DiallingStartsTheInstalledAssistantWhichReceivesTheDigits) {
  // The assistant was installed into the data folder earlier.
  fs::copy_file(DESK_PHONE_PROGRAM, platform::DataFolder() / phone_assistant::kProgramFileName);
  OpenFeed();
  const int32_t slot = LoadedPaintedSlot();
  // Two numbers separated by " / " make two menu items.
  ReplaceNotice(slot, "0311-87654321 / 13812345678");
  OpenDetail(slot, [&](ui::Window& window) {
    DetailDialog& detail = Detail(window);
    EXPECT_TRUE(Click(window.FindControl("CallTelbtn")));
    EXPECT_EQ(detail.Numbers(), (std::vector<std::string>{"0311-87654321", "13812345678"}));
    EXPECT_TRUE(app_.WaitFor([&] { return detail.NumberMenu() != nullptr; }));
    ui::Menu* menu = detail.NumberMenu();
    EXPECT_EQ(menu->Count(), 2u);
    EXPECT_EQ(menu->Item(0)->Text(), "0311-87654321");
    EXPECT_TRUE(ui::testing::ChooseMenuItem(menu, "menu_tel_item"));
    // The assistant logs the number as digits only, so 0311-87654321 arrives as 031187654321.
    EXPECT_TRUE(app_.WaitFor([&] { return AssistantSaid("dial 031187654321"); })) << AssistantLog();
    // Running now: the next click opens the menu at once.
    EXPECT_TRUE(Click(window.FindControl("CallTelbtn")));
    // Since the assistant is now running, the click does not wait for it to start.
    EXPECT_FALSE(detail.WaitingForAssistant());
    return 1;
  });
}

TEST_F(DetailWindowTest, AnAssistantThatNeverStartsIsGivenUpWithAMessage) {
  const fs::path program = platform::DataFolder() / phone_assistant::kProgramFileName;
  fs::create_directories(program.parent_path());
  // A script that exits at once never reports itself running.
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  fs::permissions(program, fs::perms::owner_all);
  // Shortened from the fixture's 10 seconds so the timeout falls within the test's wait; it must
  // be set before OpenFeed hands the hooks over.
  detail_hooks_.assistant_start_limit = std::chrono::milliseconds(1000);
  OpenFeed();
  const int32_t slot = LoadedPaintedSlot();
  ReplaceNotice(slot, "13812345678");
  OpenDetail(slot, [&](ui::Window& window) {
    EXPECT_TRUE(Click(window.FindControl("CallTelbtn")));
    EXPECT_TRUE(Detail(window).WaitingForAssistant());
    EXPECT_TRUE(app_.WaitFor([&] { return app_.dialogs().Said("话匣助手启动超时，请稍后再试。"); }));
    // After the timeout, no number menu appears.
    EXPECT_EQ(Detail(window).NumberMenu(), nullptr);
    return 1;
  });
}

// Adds a fresh release key pair per test. SetUp puts its public key in the hooks, so it is in
// place before OpenFeed.
class DetailDownloadTest : public DetailWindowTest {
 protected:
  void SetUp() override {
    DetailWindowTest::SetUp();
    keys_ = maintenance::GenerateReleaseKeyPair();
    detail_hooks_.installer_public_key = keys_.public_key_hex;
  }
  // Signs and publishes the assistant installers into the service's data folder with the given
  // key. A key other than keys_ makes verification fail.
  void Publish(const std::string& private_key) {
    std::string error;
    ASSERT_TRUE(
        freightctl::PublishAssistantInstallers(private_key, DESK_PHONE_PROGRAM, config_.data_dir, &error))
        << error;
  }
  // Answers the question with Yes, shows the panel, chooses the first model and downloads.
  void StartDownload(ui::Window& window) {
    // Answering yes to the "not installed, download now?" question is what shows the download
    // panel.
    app_.dialogs().AnswerQuestionsWith(true);
    EXPECT_TRUE(Click(window.FindControl("CallTelbtn")));
    EXPECT_TRUE(app_.dialogs().Said("话匣助手未安装,是否立即下载？"));
    EXPECT_TRUE(window.FindControl("downloadpanel")->IsVisible());
    // Item 0 is a model; -1 selects none.
    window.Find<ui::Combo>("teltype")->SelectItem(0);
    EXPECT_TRUE(Click(window.FindControl("downloadbtn")));
  }
  maintenance::ReleaseKeyPair keys_;
};

TEST_F(DetailDownloadTest, TheSignedInstallerIsFetchedVerifiedRunAndTheAssistantThenDials) {
  Publish(keys_.private_key_hex);
  OpenFeed();
  const int32_t slot = LoadedPaintedSlot();
  ReplaceNotice(slot, "0311-87654321");
  OpenDetail(slot, [&](ui::Window& window) {
    DetailDialog& detail = Detail(window);
    // Without a model nothing is fetched.
    app_.dialogs().AnswerQuestionsWith(true);
    EXPECT_TRUE(Click(window.FindControl("CallTelbtn")));
    // With no model chosen, the download is refused with a message and the button stays enabled.
    window.Find<ui::Combo>("teltype")->SelectItem(-1);
    EXPECT_TRUE(Click(window.FindControl("downloadbtn")));
    EXPECT_TRUE(app_.dialogs().Said("请正确选择您的电话型号"));
    EXPECT_TRUE(window.FindControl("downloadbtn")->IsEnabled());

    StartDownload(window);
    EXPECT_TRUE(app_.WaitFor([&] {
      return TextOf(window, "downstate") == "完成安装，欢迎使用物流话匣助手！";
    })) << TextOf(window, "downstate");
    // After installing, the download has ended, the assistant can be located and the installer
    // file has been removed.
    EXPECT_FALSE(detail.Downloading());
    EXPECT_TRUE(
        phone_assistant::LocateAssistant(platform::DataFolder(), phone_assistant::AssistantSettingsFile()));
    EXPECT_FALSE(fs::exists(platform::DataFolder() / phone_assistant::kInstallerFileName));

    // Dialling now goes through the assistant that was just installed.
    EXPECT_TRUE(Click(window.FindControl("CallTelbtn")));
    EXPECT_TRUE(app_.WaitFor([&] { return detail.NumberMenu() != nullptr; }));
    EXPECT_TRUE(ui::testing::ChooseMenuItem(detail.NumberMenu(), "menu_tel_item"));
    EXPECT_TRUE(app_.WaitFor([&] { return AssistantSaid("dial 031187654321"); })) << AssistantLog();
    return 1;
  });
}

// Without a key to verify it (none in the deployment either) no installer is downloaded.
TEST_F(DetailDownloadTest, WithoutAKeyNoInstallerIsDownloaded) {
  // The deployment has no key either, so clearing the hook leaves the window without any key.
  ASSERT_TRUE(deployment::Current().update_public_key.empty());
  detail_hooks_.installer_public_key.clear();
  Publish(keys_.private_key_hex);
  OpenFeed();
  const int32_t slot = LoadedPaintedSlot();
  ReplaceNotice(slot, "13812345678");
  OpenDetail(slot, [&](ui::Window& window) {
    StartDownload(window);
    EXPECT_TRUE(
        app_.dialogs().Said("本客户端没有配置验证安装程序的公钥，无法确认下载的安装程序可信，因此不下载。"));
    // The refusal comes before any fetch: no download runs and no installer file exists.
    EXPECT_FALSE(Detail(window).Downloading());
    EXPECT_TRUE(window.FindControl("downloadbtn")->IsEnabled());
    EXPECT_FALSE(fs::exists(platform::DataFolder() / phone_assistant::kInstallerFileName));
    return 1;
  });
}

TEST_F(DetailDownloadTest, AnInstallerThatDoesNotVerifyIsRefusedAndNothingRuns) {
  // Signed with a new pair whose public key is not the one the window holds.
  Publish(maintenance::GenerateReleaseKeyPair().private_key_hex);  // not the deployment's key
  OpenFeed();
  const int32_t slot = LoadedPaintedSlot();
  ReplaceNotice(slot, "13812345678");
  OpenDetail(slot, [&](ui::Window& window) {
    StartDownload(window);
    EXPECT_TRUE(app_.WaitFor([&] { return app_.dialogs().Said("安装程序的签名未通过验证，已停止安装。"); }));
    EXPECT_TRUE(app_.WaitFor([&] { return window.FindControl("downloadbtn")->IsEnabled(); }));
    EXPECT_FALSE(Detail(window).Downloading());
    return 1;
  });
  // Nothing was installed or left behind, and an empty log shows no assistant ever started.
  EXPECT_FALSE(
      phone_assistant::LocateAssistant(platform::DataFolder(), phone_assistant::AssistantSettingsFile()));
  EXPECT_FALSE(fs::exists(platform::DataFolder() / phone_assistant::kInstallerFileName));
  EXPECT_EQ(AssistantLog(), "");
}

TEST_F(DetailDownloadTest, ClosingWhileDownloadingIsRefused) {
  // An installer that never finishes arriving keeps the download running.
  maintenance::testing::ReleaseServer endless;
  // Every model's installer URL points at a path that never finishes, so Downloading stays true.
  // Like every hook, it must be set before OpenFeed.
  detail_hooks_.installer_url = [&](const std::string&) {
    return endless.Url(maintenance::testing::ReleaseServer::kEndlessPath);
  };
  OpenFeed();
  const int32_t slot = LoadedPaintedSlot();
  ReplaceNotice(slot, "13812345678");
  OpenDetail(slot, [&](ui::Window& window) {
    StartDownload(window);
    EXPECT_TRUE(Detail(window).Downloading());
    EXPECT_TRUE(app_.WaitFor([&] { return !TextOf(window, "downstate").empty(); }));  // progress shows
    // Both the close button and Return in the message box are refused while downloading, and the
    // window stays shown.
    EXPECT_TRUE(Click(window.FindControl("closebtn")));
    EXPECT_TRUE(app_.dialogs().Said("当前正在下载文件，无法关闭"));
    app_.dialogs().Clear();
    EXPECT_TRUE(ui::testing::PressKey(window.FindControl("detail_msg"), ui::KeyEvent::Key::kReturn));
    EXPECT_TRUE(app_.dialogs().Said("当前正在下载文件，无法关闭"));
    EXPECT_TRUE(Shown(window));
    // Dialling waits for the download too.
    EXPECT_TRUE(Click(window.FindControl("CallTelbtn")));
    EXPECT_TRUE(app_.dialogs().Said("正在下载请稍后。。。"));
    return 1;  // the window goes: its download is stopped and joined
  });
}

}  // namespace
}  // namespace notice_detail_test

// The login window against a real freightd on loopback, driven through real clicks and keys.
#include "login/login_dialog.h"

#include <gtest/gtest.h>

#include "deployment/settings.h"
#include "freight_service.h"
#include "service/zav_base_client.h"
#include "sotp/message.h"
#include "store/config_store.h"
#include "store/saved_accounts.h"
#include "support/isolation.h"
#include "support/loopback_service.h"
#include "support/loopback_session.h"
#include "text/history_combo_text.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/testing/app.h"

namespace {

using ui::testing::App;

// The texts a checkbox is expected to show. A checked box draws an image from an image list and an
// unchecked one only an offset, so Text() checks what is drawn, apart from the Tag() that Checked
// reads.
const char* kSaveChecked = "{l}{i imagelist.checkbox.png 6 0}保存密码{/l}";
const char* kSaveUnchecked = "{l}{x 21}保存密码{/l}";
const char* kAutoChecked = "{l}{i imagelist.checkbox.png 6 0}自动登录{/l}";
const char* kAutoUnchecked = "{l}{x 21}自动登录{/l}";

// Each test gets its own freightd service on loopback, a client of it and a newly created config
// store. The window is opened with that client and store, plus a callback that counts main-window
// requests and returns main_window_made_.
class LoginDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = testsupport::LoopbackServiceConfig();
    config_.seed = 3;
    StartService();

    client_ = std::make_unique<service::ZavBaseClient>(LoopbackOptions());
    client_->SetAppName(service::kApplicationName);

    // The store must open Ready and be newly created, so every test starts from a store that no
    // earlier test has written.
    auto opened = store::OpenConfigStore(db_, app_.DataFolder(), [](auto&, auto&) {});
    ASSERT_EQ(opened.status, store::OpenStatus::Ready);
    ASSERT_TRUE(opened.created);
    store::ImportLegacyLogin(db_, testsupport::MakeTempDir("program"));  // as a first start does
  }
  void TearDown() override {
    client_->Halt();
    client_.reset();
    server_->Stop();
    db_.close();
  }

  // Called from SetUp and again by tests that stop the service and bring it back. LoopbackOptions
  // reads ports_, so the client built in SetUp targets the ports of the first start.
  void StartService() {
    server_ = std::make_unique<freightd::FreightService>(config_);
    ports_ = server_->Start();
    config_.port = ports_.tcp;  // a restart comes back on the same ports
    config_.echo_port = ports_.udp;
    config_.http_port = ports_.http;
  }

  // A client of the service on loopback, without probes.
  sotp::SessionOptions LoopbackOptions() const {
    return testsupport::LoopbackSessionOptions(ports_.tcp, ports_.udp);
  }

  // Opens the login window through the test app with the fixture's client and a SavedAccounts view
  // of the test store. By default it uses the window's own connect timeout and automatic login as
  // saved. The returned driver finds controls by name and sends clicks and keys to them.
  ui::testing::WindowDriver<login::LoginDialog> Open(
      int connect_timeout_ms = login::LoginDialog::kConnectTimeoutMs,
      login::AutomaticLogin automatic_login = login::AutomaticLogin::kAsSaved) {
    return app_.Open<login::LoginDialog>(
        *client_, store::SavedAccounts(db_),
        [this] {
          ++main_windows_;
          return main_window_made_;
        },
        connect_timeout_ms, automatic_login);
  }
  // A checkbox keeps its state in Tag(), where 1 means checked; a control that is not found counts
  // as unchecked.
  static bool Checked(ui::Control* box) { return box && box->Tag() == 1; }

  CppSQLite3DB db_;  // the test's own store, handed to the window
  App app_;
  freightd::ServiceConfig config_;
  std::unique_ptr<freightd::FreightService> server_;
  freightd::ListeningPorts ports_;
  std::unique_ptr<service::ZavBaseClient> client_;
  // Counts how often the window asked for the main window; tests wait on it to know a login went
  // through.
  int main_windows_ = 0;
  // What the main-window callback returns; false acts as a main window that could not be made.
  bool main_window_made_ = true;
};

// From an empty store no account is offered and both boxes are unchecked. A good login disables
// the button while it runs, hands over once, closes with result 1 and shows no dialog. It also
// saves the password, because 保存密码 was checked.
TEST_F(LoginDialogTest, FreshStoreStartsEmptyAndSuccessHandsOverToTheMainWindow) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  EXPECT_EQ(w.Find("usernameedit")->Text(), "");
  EXPECT_FALSE(Checked(w.Find("savepwdchk")));
  EXPECT_EQ(w.Find("savepwdchk")->Text(), kSaveUnchecked);
  EXPECT_FALSE(Checked(w.Find("autologinchk")));
  // The process-wide flag read here is set once the login window is open.
  EXPECT_TRUE(login::LoginWindowOpen().load());

  ASSERT_TRUE(w.Type("usernameedit", "demo"));
  ASSERT_TRUE(w.Type("pwdedit", "demo"));
  ASSERT_TRUE(w.Click("savepwdchk"));
  EXPECT_EQ(w.Find("savepwdchk")->Text(), kSaveChecked);
  ASSERT_TRUE(w.Click("loginbtn"));
  EXPECT_FALSE(w.Find("loginbtn")->IsEnabled());
  ASSERT_TRUE(app_.WaitFor([&] { return main_windows_ == 1; }));
  EXPECT_EQ(w->Result(), 1);
  EXPECT_TRUE(client_->LoggedIn());
  EXPECT_EQ(client_->Profile().account, "demo");
  EXPECT_TRUE(app_.dialogs().Entries().empty());

  auto saved = store::SavedAccounts(db_).Last();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->username, "demo");
  EXPECT_EQ(saved->password, "demo");
}

// With the service down the window says it is connecting, and after the wait that the service
// cannot be reached, with the button back for another try; the service back, the login goes on.
TEST_F(LoginDialogTest, AnUnreachableServiceIsToldAndALaterAnswerStillLogsIn) {
  // The service is stopped before the window opens, so the first login meets nothing; Open(300)
  // shortens the wait for an answer to 300 ms.
  server_->Stop();
  auto w = Open(300);
  ASSERT_TRUE(w);
  ui::Control* status = w.Find("loginstatus");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->Text(), "");
  ASSERT_TRUE(w.Type("usernameedit", "demo"));
  ASSERT_TRUE(w.Type("pwdedit", "demo"));
  ASSERT_TRUE(w.Click("loginbtn"));
  EXPECT_EQ(status->Text(), login::LoginDialog::kConnectingText);
  EXPECT_FALSE(w.Find("loginbtn")->IsEnabled());

  ASSERT_TRUE(app_.WaitFor([&] { return status->Text() == login::LoginDialog::kUnreachableText; }));
  EXPECT_TRUE(w.Find("loginbtn")->IsEnabled());
  EXPECT_EQ(main_windows_, 0);
  EXPECT_TRUE(app_.dialogs().Entries().empty());

  // The restarted service listens on the earlier ports, so the same client reaches it on the
  // second click; the wait for this attempt is widened to 30 seconds.
  StartService();
  ASSERT_TRUE(w.Click("loginbtn"));
  EXPECT_EQ(status->Text(), login::LoginDialog::kConnectingText);
  ASSERT_TRUE(app_.WaitFor([&] { return main_windows_ == 1; }, std::chrono::seconds(30)));
  EXPECT_TRUE(client_->LoggedIn());
  EXPECT_EQ(w->Result(), 1);  // the window closed: its controls are gone
}

// The deadline is for silence: a service that refuses the connection is told long before it.
TEST_F(LoginDialogTest, ARefusedConnectionIsToldWithoutWaitingForTheDeadline) {
  // With the full default timeout, the unreachable text must still appear within a third of it.
  // This shows that a refused connection is reported when it happens, not at the deadline.
  server_->Stop();
  auto w = Open(login::LoginDialog::kConnectTimeoutMs);
  ASSERT_TRUE(w.Type("usernameedit", "demo"));
  ASSERT_TRUE(w.Type("pwdedit", "demo"));
  ASSERT_TRUE(w.Click("loginbtn"));
  ui::Control* status = w.Find("loginstatus");
  ASSERT_TRUE(app_.WaitFor([&] { return status->Text() == login::LoginDialog::kUnreachableText; },
                           std::chrono::milliseconds(login::LoginDialog::kConnectTimeoutMs / 3)));
  EXPECT_TRUE(w.Find("loginbtn")->IsEnabled());
  EXPECT_EQ(main_windows_, 0);
}

// An answer within the wait clears the status line: no late "cannot be reached" over a refusal.
TEST_F(LoginDialogTest, AnAnswerEndsTheWait) {
  // A wrong password brings a refusal dialog, and by then the status line must be empty. The 300
  // ms timeout running out afterwards must not write the unreachable text.
  auto w = Open(300);
  w.Find("usernameedit")->SetText("demo");
  w.Find("pwdedit")->SetText("wrong");
  ASSERT_TRUE(w.Click("loginbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return !app_.dialogs().Entries().empty(); }));
  EXPECT_EQ(w.Find("loginstatus")->Text(), "");
}

// Each case clears the recorded dialogs and opens a new window. Wrong-password and locked accounts
// show a fixed text under 提示 and give the button back. The expired account shows a non-empty text
// from the service under 错误 and leaves the button disabled. Every case saves the typed account
// although the login failed.
TEST_F(LoginDialogTest, RefusedLoginsShowTheirTexts) {
  struct Case {
    const char* account;
    const char* password;
    const char* text;
    const char* caption;
    bool button_enabled_after;
  };
  const Case cases[] = {
      {"demo", "wrong", "用户名或密码错误！", "提示", true},
      {"locked", "locked", "您登录的用户已被锁定！", "提示", true},
      {"expired", "expired", nullptr, "错误", false},  // the service's own Message text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    app_.dialogs().Clear();
    auto w = Open();
    ASSERT_TRUE(w);
    w.Find("usernameedit")->SetText(c.account);
    w.Find("pwdedit")->SetText(c.password);
    ASSERT_TRUE(w.Click("loginbtn"));
    ASSERT_TRUE(app_.WaitFor([&] { return !app_.dialogs().Entries().empty(); }));
    const auto said = app_.dialogs().Last();
    if (c.text)
      EXPECT_EQ(said.text, c.text);
    else
      EXPECT_FALSE(said.text.empty());
    EXPECT_EQ(said.caption, c.caption);
    EXPECT_EQ(w.Find("loginbtn")->IsEnabled(), c.button_enabled_after);
    EXPECT_EQ(main_windows_, 0);
    EXPECT_EQ(store::SavedAccounts(db_).Last()->username, c.account)
        << "a refused login still saves the account as typed";
  }
}

// The other client logs in as single first. The window's login with the same account is then
// refused with 此帐号已登录！, and its button is enabled again for another try.
TEST_F(LoginDialogTest, AccountLoggedInElsewhereIsRefusedWithCode10) {
  // Another session holds the account that refuses a second one.
  service::ZavBaseClient other(LoopbackOptions());
  other.SetAppName(service::kApplicationName);
  other.Session().Start({"single", "single", "other-machine"});
  ASSERT_TRUE(app_.WaitFor([&] { return other.LoggedIn(); }));

  auto w = Open();
  w.Find("usernameedit")->SetText("single");
  w.Find("pwdedit")->SetText("single");
  ASSERT_TRUE(w.Click("loginbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return app_.dialogs().Said("此帐号已登录！"); }));
  EXPECT_TRUE(w.Find("loginbtn")->IsEnabled());
  other.Halt();
}

// A call response with no parameters at all is built by hand and handed to the client's session.
// The window falls back to 服务器错误！ under the 错误 caption.
TEST_F(LoginDialogTest, ServerErrorWithoutMessageFallsBackToItsOwnText) {
  auto w = Open();
  sotp::zavParameterMap none;
  sotp::CPPSotp2 reply;
  ASSERT_TRUE(reply.Parse(sotp::ComposeCallResponse(-1, 5, 1, none)));
  client_->Session().Receive(reply);  // as the dispatch thread delivers it
  ASSERT_TRUE(app_.WaitFor([&] { return app_.dialogs().Said("服务器错误！"); }));
  EXPECT_EQ(app_.dialogs().Last().caption, "错误");
}

// An empty username is asked for first; once it is filled, the empty password is asked for.
// Neither click disables the button, and Account_tbl is expected to hold exactly one row
// afterwards.
TEST_F(LoginDialogTest, EmptyFieldsAreAskedForAndNothingIsWritten) {
  auto w = Open();
  ASSERT_TRUE(w.Click("loginbtn"));
  EXPECT_TRUE(app_.dialogs().Said("请输入用户名"));
  w.Find("usernameedit")->SetText("demo");
  ASSERT_TRUE(w.Click("loginbtn"));
  EXPECT_TRUE(app_.dialogs().Said("请输入密码"));
  EXPECT_TRUE(w.Find("loginbtn")->IsEnabled());
  EXPECT_EQ(db_.execScalar("select count(*) from Account_tbl"), 1);
}

// After the two clicks both boxes end unchecked, and that is the state the login below runs with.
// The tag and the drawn text must both follow each linked change.
TEST_F(LoginDialogTest, CheckBoxesFollowEachOther) {
  auto w = Open();
  ASSERT_TRUE(w.Click("autologinchk"));  // checking automatic login checks saving the password
  EXPECT_TRUE(Checked(w.Find("autologinchk")));
  EXPECT_TRUE(Checked(w.Find("savepwdchk")));
  EXPECT_EQ(w.Find("autologinchk")->Text(), kAutoChecked);
  ASSERT_TRUE(w.Click("savepwdchk"));  // unchecking saving unchecks automatic login
  EXPECT_FALSE(Checked(w.Find("savepwdchk")));
  EXPECT_FALSE(Checked(w.Find("autologinchk")));
  EXPECT_EQ(w.Find("autologinchk")->Text(), kAutoUnchecked);

  // Logging in without saving stores no password and no automatic login.
  w.Find("usernameedit")->SetText("demo");
  w.Find("pwdedit")->SetText("demo");
  ASSERT_TRUE(w.Click("loginbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return main_windows_ == 1; }));
  auto saved = store::SavedAccounts(db_).Last();
  EXPECT_EQ(saved->password, "");
  EXPECT_FALSE(saved->auto_login);
}

// An account saved with its password and automatic login fills the username and both boxes when
// the window opens. The login then runs without any click.
TEST_F(LoginDialogTest, SavedAutomaticLoginLogsInByItself) {
  store::SavedAccounts(db_).SaveLogin("demo", "demo", true, true);
  auto w = Open();
  EXPECT_EQ(w.Find("usernameedit")->Text(), "demo");
  EXPECT_TRUE(Checked(w.Find("savepwdchk")));
  EXPECT_TRUE(Checked(w.Find("autologinchk")));
  ASSERT_TRUE(app_.WaitFor([&] { return main_windows_ == 1; }));
  EXPECT_EQ(client_->Profile().account, "demo");
}

// The login window that "注销" brings back waits for the user, even for an automatic-login account.
TEST_F(LoginDialogTest, AutomaticLoginCanBeHeldBack) {
  store::SavedAccounts(db_).SaveLogin("demo", "demo", true, true);
  // kOff fills the fields and boxes just as kAsSaved does but starts nothing, so the status line
  // stays empty and a click is needed. The client is halted at the end of each round so that the
  // next window begins logged out.
  for (const login::AutomaticLogin mode : {login::AutomaticLogin::kOff, login::AutomaticLogin::kAsSaved}) {
    const bool automatic = mode == login::AutomaticLogin::kAsSaved;
    SCOPED_TRACE(automatic ? "as saved" : "held back");
    // Reset so each round's wait counts only its own main-window request.
    main_windows_ = 0;
    auto w = Open(login::LoginDialog::kConnectTimeoutMs, mode);
    ASSERT_TRUE(w);
    EXPECT_EQ(w.Find("usernameedit")->Text(), "demo");
    EXPECT_TRUE(Checked(w.Find("autologinchk")));
    // A login starts synchronously when the window opens, or not at all.
    EXPECT_EQ(w.Find("loginstatus")->Text(), automatic ? login::LoginDialog::kConnectingText : "");
    if (!automatic) {
      ASSERT_TRUE(w.Click("loginbtn"));
    }
    ASSERT_TRUE(app_.WaitFor([&] { return main_windows_ == 1; }));
    client_->Halt();
  }
}

// The callback returns false: the window shows kNoMainWindowText, ends with result 0 instead of 1,
// and the client is not left logged in.
TEST_F(LoginDialogTest, AMainWindowThatCannotBeMadeIsToldAndNothingStaysLoggedIn) {
  main_window_made_ = false;
  auto w = Open();
  ASSERT_TRUE(w.Type("usernameedit", "demo"));
  ASSERT_TRUE(w.Type("pwdedit", "demo"));
  ASSERT_TRUE(w.Click("loginbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return main_windows_ == 1; }));
  ASSERT_TRUE(app_.WaitFor([&] { return app_.dialogs().Said(login::LoginDialog::kNoMainWindowText); }));
  EXPECT_EQ(w->Result(), 0);
  EXPECT_FALSE(client_->LoggedIn());
}

// Return in the username edit with the password still empty does nothing visible, not even the
// please-enter dialog. Return in the password edit once both fields are filled logs in.
TEST_F(LoginDialogTest, EnterActsOnTheButtonOnceBothFieldsAreFilled) {
  auto w = Open();
  ASSERT_TRUE(w.Type("usernameedit", "demo"));
  ASSERT_TRUE(w.Press("usernameedit", ui::KeyEvent::Key::kReturn));  // password still empty
  EXPECT_TRUE(app_.dialogs().Entries().empty());
  EXPECT_EQ(main_windows_, 0);
  ASSERT_TRUE(w.Type("pwdedit", "demo"));
  ASSERT_TRUE(w.Press("pwdedit", ui::KeyEvent::Key::kReturn));
  ASSERT_TRUE(app_.WaitFor([&] { return main_windows_ == 1; }));
}

// Enter in an edit starts the login once: a second run would find the new account saved already
// and take automatic login away from every other account.
TEST_F(LoginDialogTest, EnterInAnEditStartsTheLoginOnce) {
  // The checks read the table directly: hebei's isautologin must still be 1, and demo must appear
  // in exactly one row.
  store::SavedAccounts accounts(db_);
  accounts.SaveLogin("hebei", "hebei", true, true);
  accounts.SaveLogin("other", "", false, false);  // the newest: nothing logs in by itself
  auto w = Open();
  ASSERT_TRUE(w);
  w.Find("usernameedit")->SetText("demo");
  w.Find("pwdedit")->SetText("demo");
  ASSERT_TRUE(w.Press("pwdedit", ui::KeyEvent::Key::kReturn));
  ASSERT_TRUE(app_.WaitFor([&] { return main_windows_ == 1; }));
  EXPECT_EQ(db_.execScalar("select isautologin from Account_tbl where username='hebei'"), 1);
  EXPECT_EQ(db_.execScalar("select count(*) from Account_tbl where username='demo'"), 1);
}

// The combo lists saved accounts newest first (demo was saved after hebei), then the clear-history
// item. Choosing an account fills username, password and the save box from its record. Choosing
// the clear item deletes every saved account and leaves one item in the list.
TEST_F(LoginDialogTest, SavedAccountsAreOfferedAndCanBeCleared) {
  store::SavedAccounts accounts(db_);
  accounts.SaveLogin("hebei", "hebei", true, false);
  accounts.SaveLogin("demo", "", false, false);
  auto w = Open();
  auto* combo = w.Find<ui::Combo>("username");
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->Count(), 3);
  EXPECT_EQ(combo->ItemText(0), "demo");
  EXPECT_EQ(combo->ItemText(1), "hebei");
  EXPECT_EQ(combo->ItemText(2), text::kClearHistoryItem);

  combo->SelectItem(1);
  EXPECT_EQ(w.Find("usernameedit")->Text(), "hebei");
  EXPECT_EQ(w.Find("pwdedit")->Text(), "hebei");
  EXPECT_TRUE(Checked(w.Find("savepwdchk")));

  combo->SelectItem(2);
  EXPECT_EQ(combo->Count(), 1);
  EXPECT_EQ(w.Find("usernameedit")->Text(), "");
  EXPECT_EQ(db_.execScalar("select count(*) from Account_tbl"), 0);
}

// Escape in an edit leaves the window created and its button usable.
TEST_F(LoginDialogTest, EscapeDoesNotCloseTheWindow) {
  auto w = Open();
  ASSERT_TRUE(w.Press("usernameedit", ui::KeyEvent::Key::kEscape));
  EXPECT_TRUE(w->IsCreated());
  EXPECT_TRUE(w.Find("loginbtn")->IsEnabled());
}

}  // namespace

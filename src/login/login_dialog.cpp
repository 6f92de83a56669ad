/*
 * Drives the login window. Notify routes control events, OnInit fills the form from the saved
 * accounts, and OnLogin saves the typed account and starts the client's session. Session events
 * arrive on the dispatch thread, where OnSessionEvent posts them to the window's handle.
 * HandleMessage then either ends the wait and opens the main window, or shows the refusal. A timer
 * on the status label bounds the wait, and an answer that comes after the timeout is still
 * handled. Each checkbox keeps its state in its tag, where 1 means checked.
 */
#include "login/login_dialog.h"

#include <memory>
#include <variant>

#include "crash/last_login.h"
#include "messages/window_messages.h"
#include "service/machine_id.h"
#include "service/zav_base_client.h"
#include "sotp/vocabulary.h"
#include "store/cppsqlite3.h"
#include "store/saved_accounts.h"
#include "store/store_failure.h"
#include "text/history_combo_text.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/dialogs.h"

namespace login {
namespace {

using RefusalPtr = std::unique_ptr<service::LoginRefused>;

constexpr char kStatusLabel[] = "loginstatus";
constexpr int kConnectTimer = 1;

// Any name other than savepwdchk gets the automatic-login label. The checked text adds the
// checkbox image; the unchecked one keeps only the matching indent.
const char* CheckedText(const std::string& name) {
  return name == "savepwdchk" ? "{l}{i imagelist.checkbox.png 6 0}保存密码{/l}"
                              : "{l}{i imagelist.checkbox.png 6 0}自动登录{/l}";
}
const char* UncheckedText(const std::string& name) {
  return name == "savepwdchk" ? "{l}{x 21}保存密码{/l}" : "{l}{x 21}自动登录{/l}";
}

std::string TextOf(ui::Window& w, const char* name) {
  ui::Control* c = w.FindControl(name);
  return c ? c->Text() : std::string();
}

}  // namespace

// A function-local static, so every caller shares one flag. OnInit sets it at its end and
// FinalRelease clears it.
std::atomic<bool>& LoginWindowOpen() {
  static std::atomic<bool> open{false};
  return open;
}

LoginDialog::LoginDialog(service::ZavBaseClient& client, store::SavedAccounts accounts,
                         MainWindowFactory create_main_window, int connect_timeout_ms,
                         AutomaticLogin automatic_login)
    : client_(client),
      accounts_(accounts),
      create_main_window_(std::move(create_main_window)),
      connect_timeout_ms_(connect_timeout_ms),
      automatic_login_(automatic_login) {
  // The callback captures this. FinalRelease resets the subscription, and the destructor runs
  // FinalRelease too.
  session_events_ =
      client_.Session().Subscribe([this](const service::SessionEvent& event) { OnSessionEvent(event); });
}

LoginDialog::~LoginDialog() {
  FinalRelease();
}

void LoginDialog::FinalRelease() {
  session_events_.Reset();
  LoginWindowOpen() = false;
}

void LoginDialog::Notify(const ui::Notification& n) {
  const std::string sender = n.sender ? n.sender->Name() : std::string();
  if (n.type == "windowinit") {
    OnInit();
  } else if (n.type == "click") {
    if (sender == "savepwdchk") {
      // Unchecking save-password also unchecks automatic login, and checking automatic login also
      // checks save-password. So after either click, automatic login is on only when save-password
      // is.
      if (!BoxChecked("savepwdchk")) {
        SetBox("savepwdchk", true);
      } else {
        SetBox("savepwdchk", false);
        SetBox("autologinchk", false);
      }
    } else if (sender == "autologinchk") {
      if (!BoxChecked("autologinchk")) {
        SetBox("autologinchk", true);
        SetBox("savepwdchk", true);
      } else {
        SetBox("autologinchk", false);
      }
    } else if (sender == "showipbtn") {
      if (ui::Control* panel = FindControl("ippanel")) panel->SetVisible(!panel->IsVisible());
    } else if (sender == "closebtn") {
      Close(0);
    } else if (sender == "loginbtn") {
      OnLogin();
    }
  } else if (n.type == "timer" && sender == kStatusLabel && n.wparam == kConnectTimer) {
    // Only the connect timer of the status label counts here.
    OnNoAnswer();
  } else if (n.type == "itemselect" && sender == "username") {
    auto* combo = Find<ui::Combo>("username");
    // wparam is the chosen index, and it is range-checked before it is used to read the item text.
    if (combo && n.wparam >= 0 && n.wparam < combo->Count()) OnAccountChosen(combo->ItemText(int(n.wparam)));
  }
  // "return" from an edit needs nothing: the window's own key handling acts on Enter, and acting
  // on both would start the login twice. "killfocus" and "selectchanged" need nothing.
}

bool LoginDialog::KeyPressed(const ui::KeyEvent& key) {
  if (key.key == ui::KeyEvent::Key::kReturn) {
    OnEnter();
    return true;
  }
  return key.key == ui::KeyEvent::Key::kEscape;  // swallowed: Escape does not close the window
}

void LoginDialog::OnInit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the StartLogin below, so the answer to an automatic login already has a handle to
    // post to.
    self_ = Handle();  // the handle exists once the native window does
  }
  if (ui::Control* login = FindControl("loginbtn")) login->SetFocus();
  auto* user = Find<ui::Edit>("usernameedit");
  // Without the username edit the form is not filled, and LoginWindowOpen stays false.
  if (!user) return;
  SetBox("savepwdchk", true);
  FillAccountNames();
  std::optional<store::SavedAccount> last;
  try {
    last = accounts_.Last();
  } catch (const CppSQLite3Exception& e) {
    store::LogStoreFailure("reading the last account", e);  // the window opens empty
  }
  if (last) {
    user->SetText(last->username);
    if (ui::Control* pwd = FindControl("pwdedit")) pwd->SetText(last->password);
    // A saved account whose password is empty shows save-password unchecked.
    SetBox("savepwdchk", !last->password.empty());
    SetBox("autologinchk", last->auto_login);
    user->SetFocus();
    // Automatic login; the button stays enabled.
    if (last->auto_login && automatic_login_ == AutomaticLogin::kAsSaved) StartLogin();
  }
  LoginWindowOpen() = true;
}

void LoginDialog::OnEnter() {
  ui::Control* user = FindControl("usernameedit");
  ui::Control* pwd = FindControl("pwdedit");
  if (user && user->Text().empty()) {
    user->SetFocus();
  } else if (pwd && pwd->Text().empty()) {
    pwd->SetFocus();
  } else {
    OnLogin();  // acts on the button whatever its enabled state
  }
}

void LoginDialog::OnLogin() {
  ui::Control* login = FindControl("loginbtn");
  // The button is disabled first and enabled again on each early return, so it stays off only once
  // the login goes ahead.
  if (login) login->SetEnabled(false);
  ui::Control* user = FindControl("usernameedit");
  ui::Control* pwd = FindControl("pwdedit");
  const std::string username = user ? user->Text() : std::string();
  const std::string password = pwd ? pwd->Text() : std::string();
  if (username.empty()) {
    ui::MessageBox(this, "请输入用户名", "提示");
    if (user) user->SetFocus();
    if (login) login->SetEnabled(true);
    return;
  }
  if (password.empty()) {
    ui::MessageBox(this, "请输入密码", "提示");
    if (pwd) pwd->SetFocus();
    if (login) login->SetEnabled(true);
    return;
  }
  try {
    // The checkboxes are read as they stand at this moment, so the saved row records those
    // choices.
    accounts_.SaveLogin(username, password, BoxChecked("savepwdchk"), BoxChecked("autologinchk"));
  } catch (const CppSQLite3Exception& e) {
    store::LogStoreFailure("saving the account", e);  // the login goes on, unremembered
  }
  // Server settings are handed to the client before StartLogin, so this attempt already uses them.
  if (auto* only = Find<ui::Option>("onlythisip")) client_.SetUserServerOnly(only->IsSelected());
  if (ui::Control* ip = FindControl("ipedit")) client_.SetUserServer(ip->Text());
  StartLogin();
}

void LoginDialog::OnAccountChosen(const std::string& chosen) {
  auto* combo = Find<ui::Combo>("username");
  // The clear-history item ends the list. Choosing it wipes the saved accounts instead of filling
  // the form.
  if (chosen == text::kClearHistoryItem) {
    try {
      accounts_.Clear();
    } catch (const CppSQLite3Exception& e) {
      store::LogStoreFailure("clearing the saved accounts", e);
      ui::MessageBox(this, "清除历史记录失败。", "提示");
      // On failure the list and the form are left as they were.
      return;
    }
    if (combo) {
      combo->RemoveAll();
      combo->AddItem(text::kClearHistoryItem);
    }
    if (ui::Control* user = FindControl("usernameedit")) user->SetText("");
    return;
  }
  if (ui::Control* user = FindControl("usernameedit")) user->SetText(chosen);
  std::optional<store::SavedAccount> row;
  try {
    row = accounts_.Find(chosen);
  } catch (const CppSQLite3Exception& e) {
    store::LogStoreFailure("reading a saved account", e);  // the password stays to be typed
  }
  // When there is no saved row, or the read failed, the password and boxes stay as they were.
  if (row) {
    if (ui::Control* pwd = FindControl("pwdedit")) pwd->SetText(row->password);
    SetBox("savepwdchk", !row->password.empty());
    SetBox("autologinchk", row->auto_login);
  }
}

void LoginDialog::OnSessionEvent(const service::SessionEvent& event) {
  ui::WindowHandle self;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The handle is copied under the lock and posted after the lock is released, so the lock is
    // never held during Post.
    self = self_;
  }
  if (std::holds_alternative<service::LoggedIn>(event)) {
    self.Post(messages::kWindowMessage, sotp::kResultOk);
  } else if (const auto* refused = std::get_if<service::LoginRefused>(&event)) {
    // The refusal is copied into a heap payload, which OnLoginResult reads back as a RefusalPtr.
    self.Post(messages::kWindowMessage, refused->code, 0,
              ui::MakePayload(std::make_unique<service::LoginRefused>(*refused)));
  } else if (std::holds_alternative<service::ServersUnreachable>(event)) {
    // Refused by every server: no need to wait out the deadline, which is for silence.
    self.Post(messages::kWindowMessage, messages::kServersUnreachable);
  }
  // The other events concern the main window.
}

void LoginDialog::HandleMessage(ui::Message& message) {
  if (message.id != messages::kWindowMessage) return;
  // Unreachable servers end the wait early. The timer is killed so it cannot tick later, and then
  // the same path as a timeout runs.
  if (message.code == messages::kServersUnreachable) {
    if (ui::Control* status = FindControl(kStatusLabel)) status->KillTimer(kConnectTimer);
    OnNoAnswer();
    return;
  }
  OnLoginResult(message);
}

void LoginDialog::OnLoginResult(ui::Message& message) {
  // Any result ends the wait, including one that arrives after OnNoAnswer has already reported no
  // answer.
  EndWaiting();
  if (message.code == sotp::kResultOk) {
    if (create_main_window_ && !create_main_window_()) {
      // Logged in with nowhere to show it: the user is told rather than left with nothing.
      client_.Halt();
      ui::MessageBox(this, kNoMainWindowText, "提示");
      Close(0);
      return;
    }
    // Close(1) marks a successful login; the other closes in this window use 0.
    Close(1);
    return;
  }
  // The session has stopped the client already.
  RefusalPtr* refused = message.ValueAs<RefusalPtr>();
  if (!refused || !*refused) return;
  if (!(*refused)->text.empty()) ui::MessageBox(this, (*refused)->text, (*refused)->caption);
  // The button comes back only for codes that MayRetryAfter accepts; otherwise it stays disabled.
  if (service::MayRetryAfter((*refused)->code)) {
    if (ui::Control* login = FindControl("loginbtn")) login->SetEnabled(true);
  }
}

void LoginDialog::SetBox(const char* name, bool checked) {
  ui::Control* box = FindControl(name);
  if (!box) return;
  // The tag is the state that BoxChecked reads; the text only draws it.
  box->SetTag(checked ? 1 : 0);
  box->SetText(checked ? CheckedText(name) : UncheckedText(name));
}

bool LoginDialog::BoxChecked(const char* name) const {
  ui::Control* box = FindControl(name);
  return box && box->Tag() == 1;
}

void LoginDialog::FillAccountNames() {
  auto* combo = Find<ui::Combo>("username");
  if (!combo) return;
  combo->RemoveAll();
  try {
    for (const std::string& name : accounts_.Names()) combo->AddItem(name);
  } catch (const CppSQLite3Exception& e) {
    store::LogStoreFailure("listing the saved accounts", e);  // the list offers none
  }
  // Added after the names even when listing failed, so the clear item always ends the list.
  combo->AddItem(text::kClearHistoryItem);
}

void LoginDialog::StartLogin() {
  // The machine identifier is computed once, on the first login, and reused by every later one.
  static const std::string machine = service::MachineIdentifier();
  // Showing the wait first means the timer runs from before the session is asked to log in.
  ShowConnecting();
  const std::string account = TextOf(*this, "usernameedit");
  crash::RecordLastLogin(account, machine);  // what a crash report names
  // The password is taken as it stands in the edit now, whether it was typed or filled in from a
  // saved account.
  client_.Session().Start({account, TextOf(*this, "pwdedit"), machine});
}

void LoginDialog::ShowConnecting() {
  ui::Control* status = FindControl(kStatusLabel);
  if (!status) return;
  status->SetText(kConnectingText);
  status->SetTimer(kConnectTimer, connect_timeout_ms_);  // restarts a wait under way
  waiting_ = true;
}

void LoginDialog::EndWaiting() {
  ui::Control* status = FindControl(kStatusLabel);
  if (!status) return;
  status->KillTimer(kConnectTimer);
  status->SetText("");
  waiting_ = false;
}

// The client goes on trying: an answer that comes later still logs in. The timer is not killed
// here, from inside its own tick: later ticks find nothing waiting.
void LoginDialog::OnNoAnswer() {
  ui::Control* status = FindControl(kStatusLabel);
  // Returns when no wait is under way, so a second tick, or an unreachable notice after a timeout,
  // changes nothing.
  if (!status || !waiting_) return;
  waiting_ = false;
  status->SetText(kUnreachableText);
  if (ui::Control* login = FindControl("loginbtn")) login->SetEnabled(true);
}

}  // namespace login

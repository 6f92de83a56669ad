#include "login/login_dialog.h"

#include "service/machine_id.h"
#include "store/config_store.h"
#include "store/saved_accounts.h"
#include "service/zav_base_client.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/dialogs.h"
#include "sotp/vocabulary.h"
#include "messages/window_messages.h"

namespace login {
namespace {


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

std::atomic<bool>& LoginWindowOpen() {
  static std::atomic<bool> open{false};
  return open;
}

LoginDialog::LoginDialog(service::ZavBaseClient& client, MainWindowFactory create_main_window)
    : client_(client), create_main_window_(std::move(create_main_window)) {
  registered_ = client_.RegisterHandler(this);
}

LoginDialog::~LoginDialog() {
  FinalRelease();
}

void LoginDialog::FinalRelease() {
  if (registered_) {
    client_.UnregisterHandler(this);
    registered_ = false;
  }
  LoginWindowOpen() = false;
}

void LoginDialog::Notify(const ui::Notification& n) {
  const std::string sender = n.sender ? n.sender->Name() : std::string();
  if (n.type == "windowinit") {
    OnInit();
  } else if (n.type == "click") {
    if (sender == "savepwdchk") {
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
  } else if (n.type == "itemselect" && sender == "username") {
    auto* combo = Find<ui::Combo>("username");
    if (combo && n.wparam >= 0 && n.wparam < combo->Count()) OnAccountChosen(combo->ItemText(int(n.wparam)));
  } else if (n.type == "return") {
    OnEnter();
  }
  // "killfocus", "timer" and "selectchanged" need nothing here.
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
    self_ = Handle();  // the handle exists once the native window does
  }
  if (ui::Control* login = FindControl("loginbtn")) login->SetFocus();
  auto* user = Find<ui::Edit>("usernameedit");
  if (!user) return;
  SetBox("savepwdchk", true);
  FillAccountNames();
  std::optional<store::SavedAccount> last = store::SavedAccounts(store::ConfigDB()).Last();
  if (last) {
    user->SetText(last->username);
    if (ui::Control* pwd = FindControl("pwdedit")) pwd->SetText(last->password);
    SetBox("savepwdchk", !last->password.empty());
    SetBox("autologinchk", last->auto_login);
    user->SetFocus();
    if (last->auto_login) {
      HandMachineToSession();
      CaptureCredentials();
      client_.BeginConnecting();
    }
  }
  LoginWindowOpen() = true;
  HandMachineToSession();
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
    store::SavedAccounts(store::ConfigDB())
        .SaveLogin(username, password, BoxChecked("savepwdchk"), BoxChecked("autologinchk"));
  } catch (const CppSQLite3Exception&) {
    // The login goes on; only remembering the account failed.
  }
  if (auto* only = Find<ui::Option>("onlythisip")) client_.SetUserServerOnly(only->IsSelected());
  if (ui::Control* ip = FindControl("ipedit")) client_.SetUserServer(ip->Text());
  CaptureCredentials();
  client_.BeginConnecting();
}

void LoginDialog::OnAccountChosen(const std::string& text) {
  auto* combo = Find<ui::Combo>("username");
  if (text == kClearHistory) {
    try {
      store::SavedAccounts(store::ConfigDB()).Clear();
    } catch (const CppSQLite3Exception&) {
    }
    if (combo) {
      combo->RemoveAll();
      combo->AddItem(kClearHistory);
    }
    if (ui::Control* user = FindControl("usernameedit")) user->SetText("");
    return;
  }
  if (ui::Control* user = FindControl("usernameedit")) user->SetText(text);
  std::optional<store::SavedAccount> row;
  try {
    row = store::SavedAccounts(store::ConfigDB()).Find(text);
  } catch (const CppSQLite3Exception&) {
  }
  if (row) {
    if (ui::Control* pwd = FindControl("pwdedit")) pwd->SetText(row->password);
    SetBox("savepwdchk", !row->password.empty());
    SetBox("autologinchk", row->auto_login);
  }
}

void LoginDialog::ResponseArrived(const sotp::CPPSotp2& message) {
  if (message.CarriesResult() && message.IsOpenItem()) {
    std::string account, password;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      account = login_account_;
      password = login_password_;
    }
    client_.AccRegister(account, password);
    return;
  }
  if (message.SignOf() != sotp::kSignLogin) return;
  const int code = message.ResultCode();
  ui::WindowHandle self;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (code == -1) error_text_ = message.ReadText("Message");
    self = self_;
  }
  self.Post(messages::kWindowMessage, code);
}

void LoginDialog::HandleMessage(ui::Message& message) {
  if (message.id == messages::kWindowMessage) OnLoginResult(static_cast<int>(message.code));
}

void LoginDialog::OnLoginResult(int code) {
  if (code != 0) client_.Halt();
  ui::Control* login = FindControl("loginbtn");
  switch (code) {
    case 0:
      if (create_main_window_) create_main_window_();
      Close(1);
      break;
    case 10:
    case 11:
    case 12: {
      const char* text = code == 10   ? "此帐号已登录！"
                         : code == 11 ? "用户名或密码错误！"
                                      : "您登录的用户已被锁定！";
      ui::MessageBox(this, text, "提示");
      if (login) login->SetEnabled(true);
      break;
    }
    case -1: {
      std::string text;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        text = error_text_;
      }
      ui::MessageBox(this, text.empty() ? "服务器错误！" : text, "错误");
      break;
    }
    default:
      break;
  }
}

void LoginDialog::SetBox(const char* name, bool checked) {
  ui::Control* box = FindControl(name);
  if (!box) return;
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
    for (const std::string& name : store::SavedAccounts(store::ConfigDB()).Names()) combo->AddItem(name);
  } catch (const CppSQLite3Exception&) {
  }
  combo->AddItem(kClearHistory);
}

void LoginDialog::HandMachineToSession() {
  static const std::string machine = service::MachineIdentifier();
  client_.SetMachine(machine);
}

void LoginDialog::CaptureCredentials() {
  std::lock_guard<std::mutex> lock(mutex_);
  login_account_ = TextOf(*this, "usernameedit");
  login_password_ = TextOf(*this, "pwdedit");
}

}  // namespace login

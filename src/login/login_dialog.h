#pragma once
// The login window: the last used account, saved accounts with or without their passwords,
// automatic login, the server panel, and the result of the login turned into the main window or
// a message. The login itself (credentials, the login call, the result texts) belongs to the
// client's login session; the window starts it and hears its events.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "service/login_session.h"
#include "store/saved_accounts.h"
#include "ui/window.h"

namespace service {
class ZavBaseClient;
}

namespace login {

// Set while a login window is open; the main window reads it after a refused re-login.
std::atomic<bool>& LoginWindowOpen();

// Whether the window may log the saved account in by itself when it opens.
enum class AutomaticLogin { kAsSaved, kOff };

// Creates and shows the main window after a successful login; false when there is none.
using MainWindowFactory = std::function<bool()>;

class LoginDialog : public ui::Window {
 public:
  // The status line while a login waits for its answer, and once it waited too long.
  static constexpr const char* kConnectingText = "正在连接服务器…";
  static constexpr const char* kUnreachableText = "无法连接服务器，请检查网络或服务器设置";
  // Logged in, but the main window could not be made; the program ends.
  static constexpr const char* kNoMainWindowText = "主窗口无法打开，程序将退出。";
  // How long a login waits for its answer before the user is told and may try again.
  static constexpr int kConnectTimeoutMs = 15000;

  // accounts: the saved logins the window offers and writes. `connect_timeout_ms` is
  // kConnectTimeoutMs except in tests, which cannot wait that long.
  LoginDialog(service::ZavBaseClient& client, store::SavedAccounts accounts,
              MainWindowFactory create_main_window, int connect_timeout_ms = kConnectTimeoutMs,
              AutomaticLogin automatic_login = AutomaticLogin::kAsSaved);
  ~LoginDialog() override;

  std::string ClassName() const override { return "LoginDialog"; }
  std::string LayoutFile() const override { return "logindialog.xml"; }
  void Notify(const ui::Notification& n) override;
  void HandleMessage(ui::Message& message) override;
  bool KeyPressed(const ui::KeyEvent& key) override;
  void FinalRelease() override;

 private:
  // Session events, on the dispatch thread: posted on to the window.
  void OnSessionEvent(const service::SessionEvent& event);
  void OnInit();
  void OnLogin();
  void OnEnter();
  void OnAccountChosen(const std::string& text);
  void OnLoginResult(ui::Message& message);
  void SetBox(const char* name, bool checked);
  bool BoxChecked(const char* name) const;
  void FillAccountNames();
  // Starts the login with the account and password as they are typed now.
  void StartLogin();
  // The status line and its timer: connecting, answered (cleared), or no answer in time.
  void ShowConnecting();
  void EndWaiting();
  void OnNoAnswer();

  service::ZavBaseClient& client_;
  store::SavedAccounts accounts_;
  MainWindowFactory create_main_window_;
  int connect_timeout_ms_;
  AutomaticLogin automatic_login_;
  bool waiting_ = false;  // a login waits for its answer (user-interface thread)
  service::SessionSubscription session_events_;
  mutable std::mutex mutex_;  // guards self_, set on the user-interface thread, read on dispatch
  ui::WindowHandle self_;
};

}  // namespace login

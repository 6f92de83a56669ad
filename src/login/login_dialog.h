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
#include "ui/window.h"

namespace service {
class ZavBaseClient;
}

namespace login {

// Set while a login window is open; the main window reads it after a refused re-login.
std::atomic<bool>& LoginWindowOpen();

// Creates and shows the main window after a successful login; false when there is none.
using MainWindowFactory = std::function<bool()>;

class LoginDialog : public ui::Window {
 public:
  static constexpr const char* kClearHistory = "清除历史记录...";

  LoginDialog(service::ZavBaseClient& client, MainWindowFactory create_main_window);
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

  service::ZavBaseClient& client_;
  MainWindowFactory create_main_window_;
  service::SessionSubscription session_events_;
  mutable std::mutex mutex_;  // guards self_, set on the user-interface thread, read on dispatch
  ui::WindowHandle self_;
};

}  // namespace login

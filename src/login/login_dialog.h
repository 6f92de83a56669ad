#pragma once
// The login window: the last used account, saved accounts with or without their passwords,
// automatic login, the server panel, and the result of the login call turned into the main
// window or a message.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "sotp/session_client.h"
#include "ui/window.h"
#include "messages/window_messages.h"

namespace service {
class ZavBaseClient;
}

namespace login {

// Set while a login window is open; the main window reads it after a refused re-login.
std::atomic<bool>& LoginWindowOpen();

// Creates and shows the main window after a successful login; false when there is none.
using MainWindowFactory = std::function<bool()>;


class LoginDialog : public ui::Window, public sotp::ZavClientHandler {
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

  // Session responses, on the dispatch thread.
  void ResponseArrived(const sotp::CPPSotp2& message) override;

 private:
  void OnInit();
  void OnLogin();
  void OnEnter();
  void OnAccountChosen(const std::string& text);
  void OnLoginResult(int code);
  void SetBox(const char* name, bool checked);
  bool BoxChecked(const char* name) const;
  void FillAccountNames();
  void HandMachineToSession();
  // Remembers the account and password that the next open response logs in with.
  void CaptureCredentials();

  service::ZavBaseClient& client_;
  MainWindowFactory create_main_window_;
  ui::WindowHandle self_;
  bool registered_ = false;
  mutable std::mutex mutex_;  // guards the fields below, shared with the dispatch thread
  std::string login_account_;
  std::string login_password_;
  std::string error_text_;
};

}  // namespace login

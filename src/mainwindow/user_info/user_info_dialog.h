#pragma once
// UserInfoDialog: the public profile of a user (a notice's publisher, or the reader from the
// account menu). It asks the service with GetUserInfo when it opens and fills its labels from
// the answer; the answer arrives on the dispatch thread and is posted to the window, so the
// labels change on the window's own thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "sotp/session_client.h"
#include "ui/window.h"

namespace service {
class ZavBaseClient;
}

namespace user_info {

inline constexpr char kUserInfoTitle[] = "用户信息";

class UserInfoDialog : public ui::Window, public sotp::ZavClientHandler {
 public:
  UserInfoDialog(service::ZavBaseClient& client, int32_t user_id);
  ~UserInfoDialog() override;

  std::string ClassName() const override { return "UserInfoDialog"; }
  std::string LayoutFile() const override { return "userinfo_dialog.xml"; }
  void Notify(const ui::Notification& n) override;
  void HandleMessage(ui::Message& message) override;
  bool KeyPressed(const ui::KeyEvent& key) override;
  void FinalRelease() override;

  // Every profile answer (sign 9) fills the labels, whoever asked for it.
  void ResponseArrived(const sotp::CPPSotp2& message) override;

  int32_t UserId() const { return user_id_; }

 private:
  void Unregister();

  service::ZavBaseClient& client_;
  const int32_t user_id_;
  const ui::WindowHandle self_;
  std::atomic<bool> registered_{false};
};

// Runs the window for the user modally over the owner, titled "用户信息" and centred; its close
// result, -1 when it cannot be created.
int ShowUserInfo(service::ZavBaseClient& client, int32_t user_id, ui::Window* owner);

}  // namespace user_info

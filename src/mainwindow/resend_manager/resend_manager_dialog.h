#pragma once
// ResendManagerDialog: the notices the service client re-publishes automatically, as they stood
// when the window opened (type, text, interval in minutes, sends remaining); the user removes one.
#include <string>

#include "ui/window.h"

namespace service {
class ZavBaseClient;
}

namespace publishui {

inline constexpr char kResendManagerTitle[] = "重发管理";

class ResendManagerDialog : public ui::Window {
 public:
  explicit ResendManagerDialog(service::ZavBaseClient& client) : client_(client) {}

  std::string ClassName() const override { return "ResendManagerDialog"; }
  std::string LayoutFile() const override { return "resendmgr_dialog.xml"; }
  void Notify(const ui::Notification& n) override;

 private:
  void Fill();
  void RemoveSelected();

  service::ZavBaseClient& client_;
};

}  // namespace publishui

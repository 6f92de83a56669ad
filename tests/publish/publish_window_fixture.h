#pragma once
// The publish windows against a freightd on loopback: the main window's fixture (a service, a
// watching client with its main window, the store) plus a publishing client whose clock the test
// moves by hand, so that spacing and re-publishing run without waiting.
#include <chrono>
#include <memory>
#include <string>

#include "main_frame_fixture.h"
#include "mainwindow/publish/send_dialog.h"
#include "support/manual_clock.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"

namespace publishtest {

// A second client of the service, on a manual clock.
struct Publisher {
  explicit Publisher(uint16_t port);
  ~Publisher();
  // Logs in (moving the clock along while the connection paces itself); the login result.
  int Login(const std::string& account, const std::string& password);
  // Moves the clock by whole re-publishing periods, one pass at a time.
  void RunResendPasses(int passes);
  size_t Calls(int32_t sign) const { return watcher.Calls(sign).size(); }

  testsupport::ManualClock clock;
  mainframe_test::Watcher watcher;
  std::unique_ptr<service::ZavBaseClient> client;
};

class PublishWindowTest : public mainframe_test::MainFrameTest {
 protected:
  void TearDown() override;
  ui::testing::WindowDriver<publishui::SendDialog> OpenSendDialog(service::ZavBaseClient& client);
  // Selects the item with this text in a combo, as a choice of the user (raises "itemselect").
  static void Choose(ui::testing::WindowDriver<publishui::SendDialog>& w, const char* combo,
                     const std::string& text);
  // A control by name and text (several soft-keyboard buttons share one name).
  static ui::Control* FindByText(ui::Control* root, const std::string& name, const std::string& text);
  bool Ticked(ui::testing::WindowDriver<publishui::SendDialog>& w, const char* option) {
    auto* o = w.Find<ui::Option>(option);
    return o && o->IsSelected();
  }
};

}  // namespace publishtest

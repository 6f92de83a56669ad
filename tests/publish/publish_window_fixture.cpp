/*
 * Implements the publishing client used by the publish tests and the window fixture's helpers. A
 * Publisher owns a manual clock, a watcher that records answered calls by sign, and a client built
 * on both. Login and RunResendPasses move that clock by hand and poll until the client reacts. The
 * fixture's helpers open the send dialog, select combo items by text and search the control tree
 * by name and text.
 */
#include "publish_window_fixture.h"

#include "mainwindow/popups/popup_dialog.h"
#include "store/config_store.h"
#include "support/wait.h"
#include "ui/container.h"

namespace publishtest {

using namespace std::chrono_literals;

Publisher::Publisher(uint16_t port) {
  sotp::SessionOptions options = mainframe_test::LoopbackOptions(port);
  // The clock is set in the options before the client is built, so the session runs on the manual
  // clock from the start.
  options.clock = &clock;
  client = std::make_unique<service::ZavBaseClient>(options);
  client->SetAppName(service::kApplicationName);
  client->RegisterHandler(&watcher);
}

Publisher::~Publisher() {
  // The client is halted before the watcher is unregistered and the client destroyed.
  client->Halt();
  client->UnregisterHandler(&watcher);
  client.reset();
}

int Publisher::Login(const std::string& account, const std::string& password) {
  client->Session().Start({account, password, "publisher-machine"});
  const bool answered = ui::testing::WaitFor([&] {
    if (!watcher.Calls(1).empty()) return true;
    // While no login answer has arrived, the clock moves 50 ms per poll so the paced connection
    // can go on. If the wait times out, -996 is returned.
    clock.Advance(50ms);
    return false;
  });
  return answered ? watcher.Calls(1).back().ResultCode() : -996;
}

void Publisher::RunResendPasses(int passes) {
  for (int i = 0; i < passes; ++i) {
    const int done = client->ResendPasses();
    // The thread sleeps after each pass; move the clock only once it does, or the move is lost.
    ASSERT_TRUE(ui::testing::WaitFor([&] { return clock.SleepsBegunFor(60000ms) >= done && done > 0; }));
    clock.Advance(60000ms);
    // The wait ends once the pass counter rises, so each loop runs exactly one pass.
    ASSERT_TRUE(ui::testing::WaitFor([&] { return client->ResendPasses() > done; }));
  }
}

void PublishWindowTest::TearDown() {
  popups::PopupDialog::CloseAll();
  MainFrameTest::TearDown();
}

ui::testing::WindowDriver<publishui::SendDialog> PublishWindowTest::OpenSendDialog(
    service::ZavBaseClient& client) {
  return app_.Open<publishui::SendDialog>(client, db_);
}

void PublishWindowTest::Choose(ui::testing::WindowDriver<publishui::SendDialog>& w, const char* combo,
                               const std::string& text) {
  auto* c = w.Find<ui::Combo>(combo);
  ASSERT_NE(c, nullptr) << combo;
  for (int i = 0; i < c->Count(); ++i) {
    if (c->ItemText(i) == text) {
      c->SelectItem(i);
      return;
    }
  }
  // FAIL only returns from this helper, so the caller goes on unless it checks for failure.
  FAIL() << text << " is not an item of " << combo;
}

ui::Control* PublishWindowTest::FindByText(ui::Control* root, const std::string& name,
                                           const std::string& text) {
  // Depth-first search: the first control in child order whose name and text both match wins.
  if (!root) return nullptr;
  if (root->Name() == name && root->Text() == text) return root;
  if (auto* container = dynamic_cast<ui::Container*>(root)) {
    for (size_t i = 0; i < container->Count(); ++i) {
      if (ui::Control* found = FindByText(container->ItemAt(i), name, text)) return found;
    }
  }
  return nullptr;
}

}  // namespace publishtest

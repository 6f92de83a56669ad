/*
 * Drives the main window over the logged-in client so that detail windows can be opened from its
 * city feed. SetUp names the assistant's shared memory and dial event per process and test, and
 * exports them with a log path through the environment the started assistant inherits. OpenFeed
 * then hands detail_hooks_ to the main window, so any hook change must be made before it. Notices
 * are found among the painted rows of the Master list, and OpenDetail registers the modal handler
 * before double-clicking one. TearDown ends the assistant, using the pid from its log, before the
 * main window is destroyed.
 */
#include "detail_window_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/process.h"
#include "service/zav_base_client.h"
#include "sotp/vocabulary.h"
#include "support/isolation.h"
#include "ui/testing/native.h"

namespace notice_detail_test {

using sotp::zavParameter;

void DetailWindowTest::SetUp() {
  MainFrameTest::SetUp();
  // The pid and test name keep these named objects apart between parallel test processes and
  // between tests.
  const std::string suffix =
      std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  detail_hooks_.assistant.shared_memory = "/detail_test_shm_" + suffix;
  detail_hooks_.assistant.dial_event = "/detail_test_sem_" + suffix;
  detail_hooks_.assistant_start_limit = std::chrono::seconds(10);
  assistant_log_ = testsupport::MakeTempDir("assistant") / "assistant.log";
  // The assistant the window starts inherits these.
  setenv("DESK_PHONE_SHM", detail_hooks_.assistant.shared_memory.c_str(), 1);
  setenv("DESK_PHONE_EVENT", detail_hooks_.assistant.dial_event.c_str(), 1);
  setenv("DESK_PHONE_LOG", assistant_log_.c_str(), 1);
}

void DetailWindowTest::TearDown() {
  // The assistant is stopped while the main window still exists. The environment names are then
  // removed so a later test's assistant gets its own.
  StopAssistant();
  main_.reset();
  unsetenv("DESK_PHONE_SHM");
  unsetenv("DESK_PHONE_EVENT");
  unsetenv("DESK_PHONE_LOG");
  MainFrameTest::TearDown();
}

void DetailWindowTest::OpenFeed() {
  ASSERT_EQ(Login(), 0);
  main_frame::MainFrameHooks hooks;
  // Process ends are counted and closes recorded rather than acted on, so the test process keeps
  // running and the results can be checked.
  hooks.end_process = [this] { ++ended_; };
  hooks.closed = [this](int result) { closed_.push_back(result); };
  hooks.run_login_window = [](ui::Window&) { return 0; };
  hooks.ticks = [this] { return tick_; };
  hooks.start_popup_adverts = [](ui::WindowHandle, const std::string&) {};
  // Hook values in detail_hooks_ must already be set here, since they are handed to the window in
  // this step.
  hooks.detail_window = detail_hooks_;
  main_.emplace(app_.Open<main_frame::MainFrame>(*client_, db_, hooks));
  ASSERT_TRUE(*main_) << (*main_)->LastError();
  // Invalidating on each poll makes the list repaint, so PaintedRows reflects newly loaded rows.
  // The wait ends once a painted row holds a notice rather than a placeholder.
  ASSERT_TRUE(app_.WaitFor([&] {
    Master().Invalidate();
    return LoadedPaintedSlot() >= 0;
  }));
}

// Returns the first painted row, in paint order, whose slot is not `except` and which is not a
// placeholder. It returns -1 when none qualifies, for example before the feed has loaded.
int32_t DetailWindowTest::LoadedPaintedSlot(int32_t except) {
  for (const auto& painted : Master().PaintedRows()) {
    const auto* row = Master().RowAt(painted.slot);
    if (painted.slot == except) continue;
    if (row && !row->IsPlaceholder()) return painted.slot;
  }
  return -1;
}

// Pushes the row's own fields back as a notice from the service with only Phone changed, then
// waits until the list has applied the new phone.
void DetailWindowTest::ReplaceNotice(int32_t slot, const std::string& phone) {
  const feed::CMessageElementUI* row = Master().RowAt(slot);
  ASSERT_NE(row, nullptr);
  (*main_)->ResponseArrived(
      Pushed(sotp::kSignNotice,
             {zavParameter::Int("ID", row->ID), zavParameter::Int("LineNum", row->LineNum),
              zavParameter::Int("TypeID", row->TypeID), zavParameter::Int("UserID", row->UserID),
              zavParameter::Int("CityID", row->CityID), zavParameter::Int("GlobalID", row->GlobalID),
              zavParameter::Text("FromCity", row->FromCity), zavParameter::Text("ToCity", row->ToCity),
              zavParameter::Text("Message", row->Message), zavParameter::Text("Phone", phone),
              zavParameter::Text("State", row->State), zavParameter::Text("SendTime", row->SendTime)}));
  ASSERT_TRUE(app_.WaitFor([&] { return Master().RowAt(slot) && Master().RowAt(slot)->Phone == phone; }));
}

int32_t DetailWindowTest::PublishOwnNotice(const std::string& text) {
  const int32_t me = client_->Profile().user_id;
  EXPECT_TRUE(client_->LogisticInfoSend(1, "北京", "石家庄", text, "010-62345678"));
  int32_t found = -1;
  EXPECT_TRUE(app_.WaitFor([&] {
    Master().Invalidate();
    // Every painted row is scanned, so when several rows match, the last one in paint order is
    // returned.
    for (const auto& painted : Master().PaintedRows()) {
      const auto* row = Master().RowAt(painted.slot);
      // The service puts the publisher's signature before the text.
      if (row && row->UserID == me && row->Message.find(text) != std::string::npos) found = painted.slot;
    }
    return found >= 0;
  }));
  return found;
}

void DetailWindowTest::OpenDetail(int32_t slot, std::function<int(ui::Window&)> handler) {
  modals_run_ = 0;
  // The handler is registered before the click so the first modal window is caught; its return
  // value is the modal result.
  app_.dialogs().OnModal([this, handler](ui::Window& window) {
    ++modals_run_;
    return handler(window);
  });
  QWidget* list = ui::testing::WidgetOf(&Master());
  for (const auto& painted : Master().PaintedRows()) {
    if (painted.slot != slot) continue;
    // Aims at the centre of the row's painted rectangle, with a single click before the double
    // click. If the slot is not painted, nothing is clicked and the wait below fails.
    const QPoint at((painted.rect.left + painted.rect.right) / 2,
                    (painted.rect.top + painted.rect.bottom) / 2);
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list, Qt::LeftButton, Qt::NoModifier, at);
    break;
  }
  ASSERT_TRUE(app_.WaitFor([&] { return modals_run_ > 0; }));
}

std::string DetailWindowTest::AssistantLog() const {
  // A missing log reads as an empty string.
  std::ifstream in(assistant_log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool DetailWindowTest::AssistantSaid(const std::string& line) const {
  // Matches only text that ends a line, so "dial 0311" does not match inside "dial 031187654321".
  return AssistantLog().find(line + "\n") != std::string::npos;
}

void DetailWindowTest::StopAssistant() {
  std::istringstream log(AssistantLog());
  std::string word;
  pid_t pid = 0;
  // The last "ready" pid in the log wins.
  while (log >> word) {
    if (word == "ready") log >> pid;
  }
  // With no pid logged, no assistant was started and nothing is stopped.
  if (pid <= 0) return;
  // The client reaps the assistant it started, so its end is watched rather than waited for; it
  // says "stopped" just before it returns 0.
  const std::optional<platform::ProcessHandle> assistant = platform::ProcessHandle::Open(pid);
  // Opening the handle before the signal lets the exit be observed; failing to open it means the
  // process had already ended.
  ASSERT_TRUE(assistant) << "the assistant ended before it was stopped";
  kill(pid, SIGTERM);
  EXPECT_TRUE(assistant->WaitForExit(std::chrono::seconds(10))) << "the assistant did not end";
  EXPECT_TRUE(AssistantSaid("stopped")) << "the assistant did not end cleanly";
}

}  // namespace notice_detail_test

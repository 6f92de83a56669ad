#pragma once
// The main window against a real freightd, logged in as the demo account, with its city feed
// shown; notices are opened by double-clicking their painted rows, and the detail window (run
// "modally" by the recording dialogs) is driven by the test's handler.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "main_frame_fixture.h"
#include "mainwindow/notice_detail/detail_dialog.h"

namespace notice_detail_test {

class DetailWindowTest : public mainframe_test::MainFrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Logs in as demo, opens the main window with these detail hooks and waits for the feed.
  void OpenFeed();
  message_list::CMessageListUI& Master() { return *List(*main_, "Master"); }
  // A painted row that holds a notice of the feed (not the one in `except`); its slot, -1 for none.
  int32_t LoadedPaintedSlot(int32_t except = -1);
  // Replaces the notice in the slot by one with these fields (same line, same id).
  void ReplaceNotice(int32_t slot, const std::string& phone);
  // Publishes a notice from 石家庄 to the watched 北京 as demo and waits until the feed shows it;
  // its slot.
  int32_t PublishOwnNotice(const std::string& text);
  // Double-clicks the slot's painted row; the handler runs on each window opened "modally"
  // (the detail window, and the user information window it opens); returns once it has run.
  void OpenDetail(int32_t slot, std::function<int(ui::Window&)> handler);

  // The demo assistant: its objects for this test, its log, its program.
  std::string AssistantLog() const;
  bool AssistantSaid(const std::string& line) const;
  // Ends the assistant the detail window started (its pid is in the log) and waits for it.
  void StopAssistant();

  notice_detail::DetailDialogHooks detail_hooks_;
  std::optional<ui::testing::WindowDriver<main_frame::MainFrame>> main_;
  std::filesystem::path assistant_log_;
  pid_t assistant_pid_ = 0;
  int modals_run_ = 0;
};

}  // namespace notice_detail_test

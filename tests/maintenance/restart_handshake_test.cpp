/*
 * Tests the restart hand-over with RecordingHost standing in for the main window. RecordingHost
 * logs each plain message as "caption: text" and each question as "caption? text", and counts how
 * often the session was closed. Each test calls HandleForcedUpdate, HandleUpdateMenu or
 * WriteRestartLock on a data folder. It then checks which texts were shown, whether the window
 * closed and whether restart.lock holds exactly "lock".
 */
#include "maintenance/restart_handshake.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/isolation.h"

namespace maintenance {
namespace {

// The main window as the hand-over sees it: records what the user was told and answers questions.
class RecordingHost : public RestartHost {
 public:
  explicit RecordingHost(bool answer_yes) : answer_yes_(answer_yes) {}
  void ShowMessage(const std::string& text, const std::string& caption) override {
    // The ": " separator here and "? " in AskYesNo let an expected entry tell a plain message from
    // a question.
    said.push_back(caption + ": " + text);
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    said.push_back(caption + "? " + text);
    // Every question gets the same fixed answer, so one host can drive only one yes or no branch.
    return answer_yes_;
  }
  void StopSessionAndClose() override { ++closed; }

  std::vector<std::string> said;
  int closed = 0;

 private:
  bool answer_yes_;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(RestartHandshakeTest, WritesTheRestartLockOnlyWhenTheClientIsToRestart) {
  const std::string tip = "提示";
  const struct {
    const char* what;
    bool forced, update_started, answer_yes;
    std::vector<std::string> said;
    bool lock_written;
  } cases[] = {
      {"forced update", true, true, false, {tip + ": " + kForcedUpdateText}, true},
      {"menu, update started, yes", false, true, true, {tip + "? " + kAskRestartText}, true},
      {"menu, update started, no", false, true, false, {tip + "? " + kAskRestartText}, false},
      {"menu, nothing started", false, false, true, {tip + ": " + kAlreadyLatestText}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder named after it, so a lock left by one case cannot satisfy the
    // next.
    const auto data_folder = testsupport::MakeTempDir(c.what);
    const auto lock = data_folder / "restart.lock";
    RecordingHost host(c.answer_yes);
    if (c.forced) {
      HandleForcedUpdate(host, data_folder);
    } else {
      HandleUpdateMenu(host, c.update_started, data_folder);
    }
    EXPECT_EQ(host.said, c.said);
    // In every case here the window closes exactly when the lock is expected.
    EXPECT_EQ(host.closed, c.lock_written ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(lock), c.lock_written);
    if (c.lock_written) {
      EXPECT_EQ(ReadFile(lock), "lock");
    }
  }
}

TEST(RestartHandshakeTest, TheLockReplacesAnOlderOne) {
  const auto data_folder = testsupport::MakeTempDir("data");
  // The old content is longer than "lock", so a write that did not truncate the file would leave a
  // tail and fail the comparison below.
  std::ofstream(data_folder / "restart.lock") << "something much longer than lock";
  // The call is expected to give a false value when the write succeeds.
  ASSERT_FALSE(WriteRestartLock(data_folder));
  EXPECT_EQ(ReadFile(data_folder / "restart.lock"), "lock");
}

TEST(RestartHandshakeTest, AForcedUpdateClosesEvenWhenTheLockCannotBeWritten) {
  RecordingHost host(true);
  // A folder that does not exist makes the lock write fail, yet the host must still be closed
  // once.
  HandleForcedUpdate(host, testsupport::CaseDir() / "no" / "such" / "folder");
  EXPECT_EQ(host.closed, 1);
}

}  // namespace
}  // namespace maintenance

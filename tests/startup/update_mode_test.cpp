/*
 * Drives startup::Run with a "-silentupdate <installed path>" command line from an update copy
 * kept in a download folder, using the StartupTest fixture's logging hooks and processes. The
 * copy's content is a shell script that appends a line to a "started" file beside itself, so a
 * restart of the replaced client can be observed. The cases check the replaced file and its mode,
 * and the restart marker deciding a restart. They also check that a client named in the record is
 * waited for only when it is believed, and that the copy deletes itself even when copying fails.
 */
#include <atomic>
#include <thread>

#include "startup_fixture.h"
#include "support/wait.h"

namespace startup_test {
namespace {

using Events = std::vector<std::string>;

// The update copy runs from the download folder and replaces the installed client, whose path
// contains spaces. The new build is a script that notes each start beside itself.
class UpdateModeTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    // Keeps the fixture's original program path, inside a folder with a space, before program_path
    // is pointed at the update copy.
    installed_ = inputs_.folders.program_path;
    update_copy_ = testsupport::MakeTempDir("download") / "qvupdate";
    WriteFile(update_copy_, kNewBuild, 0755);
    inputs_.folders.program_path = update_copy_;
    // The path is appended unsplit, so its space reaches ParseCommandLine inside the raw line.
    command_line_ = "-silentupdate " + installed_.string();
  }

  // When this marker exists, the update starts the replaced client and removes the marker.
  std::filesystem::path Marker() const { return DataFolder() / "restart.lock"; }
  std::filesystem::path StartsFile() const { return installed_.parent_path() / "started"; }

  static constexpr const char* kNewBuild = "#!/bin/sh\necho started >> \"$(dirname \"$0\")/started\"\n";
  std::filesystem::path installed_;
  std::filesystem::path update_copy_;
  std::string command_line_;
};

TEST_F(UpdateModeTest, ReplacesTheClientAndRestartsItOnlyWhenAskedTo) {
  struct Case {
    std::string name;
    bool marker;
  };
  for (const Case& c : {Case{"restart asked for", true}, Case{"no restart marker", false}}) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    // The installed file is reset to 0600 each round, while the result must be 0755, matching the
    // update copy.
    WriteFile(installed_, "installed build", 0600);
    WriteFile(update_copy_, kNewBuild, 0755);
    std::filesystem::remove(StartsFile());
    if (c.marker) WriteFile(Marker(), "lock");

    EXPECT_EQ(Run(command_line_), startup::kExitOk);

    EXPECT_EQ(ReadAll(installed_), kNewBuild);
    EXPECT_EQ(std::filesystem::status(installed_).permissions(), std::filesystem::perms(0755));
    EXPECT_FALSE(std::filesystem::exists(update_copy_)) << "the update copy removes itself";
    EXPECT_FALSE(std::filesystem::exists(Marker()));
    const Events expected_tail = c.marker ? Events{"start " + installed_.string()} : Events{};
    const Events events = log_.events();
    ASSERT_GE(events.size(), 1u);
    // After the unchecked first event, the only entry is the start of the installed client when
    // marked: no wait, store or window steps.
    EXPECT_EQ(Events(events.begin() + 1, events.end()), expected_tail) << "no waiting, no store, no window";
    if (c.marker) {
      // The start is a real process running the script, so its single line is polled for.
      EXPECT_TRUE(testsupport::WaitFor([&] { return ReadAll(StartsFile()) == "started\n"; }));
    }
  }
}

// The first run consumes the marker, so the second run logs no start, and StartsFile still holds
// just the first restart's line.
TEST_F(UpdateModeTest, SecondUpdateRunDoesNotRestartAgain) {
  WriteFile(Marker(), "lock");
  EXPECT_EQ(Run(command_line_), startup::kExitOk);
  EXPECT_TRUE(log_.Contains("start " + installed_.string()));

  log_.Clear();
  WriteFile(update_copy_, kNewBuild, 0755);
  EXPECT_EQ(Run(command_line_), startup::kExitOk);
  EXPECT_FALSE(log_.Contains("start " + installed_.string()));
  EXPECT_TRUE(testsupport::WaitFor([&] { return ReadAll(StartsFile()) == "started\n"; }));
}

TEST_F(UpdateModeTest, WaitsForTheRunningClientBeforeReplacingIt) {
  OtherClient client;
  ASSERT_TRUE(client.Running());
  const std::string wait_event = "wait " + std::to_string(client.pid());
  int exit_code = -1;
  // Run goes on a thread because it blocks waiting for the OtherClient's pid. Nothing may be
  // replaced until the test kills that client; then exactly wait, waited and the 1000 ms pause
  // follow the first event.
  std::thread update([&] { exit_code = Run(command_line_); });

  ASSERT_TRUE(testsupport::WaitFor([&] { return log_.Contains(wait_event); }));
  EXPECT_EQ(ReadAll(installed_), "installed build") << "nothing is replaced while the client runs";
  EXPECT_TRUE(std::filesystem::exists(update_copy_));
  client.End();
  update.join();

  EXPECT_EQ(exit_code, startup::kExitOk);
  const Events events = log_.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(Events(events.begin() + 1, events.end()), (Events{wait_event, "waited", "pause 1000"}));
  EXPECT_EQ(ReadAll(installed_), kNewBuild);
  EXPECT_FALSE(std::filesystem::exists(update_copy_));
}

TEST_F(UpdateModeTest, RecordOfAKilledClientIsNotWaitedFor) {
  // The client was killed while another start held the lock; its process id has since gone to a
  // process that is no client and that never ends by itself.
  OtherClient asking(/*publish_record=*/false);
  OtherClient stranger(/*publish_record=*/false, /*hold_lock=*/false);
  const int stranger_id = stranger.pid();
  // asking holds the lock, and the record left by the killed client names stranger. A wait on
  // stranger could end only at stranger.End(), which comes after went_on is taken, so went_on
  // stays false if the update waits.
  ASSERT_TRUE(LeaveAKilledClientBehind(static_cast<uint32_t>(stranger_id)));

  std::atomic<bool> done{false};
  int exit_code = -1;
  std::thread update([&] {
    exit_code = Run(command_line_);
    done = true;
  });
  const bool went_on = testsupport::WaitFor([&] { return done.load(); });
  stranger.End();  // lets an update copy that waits for it go on
  update.join();

  EXPECT_TRUE(went_on) << "the update copy waited for a process that is no client";
  EXPECT_FALSE(log_.Contains("wait " + std::to_string(stranger_id)));
  EXPECT_EQ(exit_code, startup::kExitOk);
  EXPECT_EQ(ReadAll(installed_), kNewBuild);
}

TEST_F(UpdateModeTest, FailedCopyIsNotReportedAndTheUpdateCopyStillGoes) {
  // The target's folder does not exist, so the copy fails. Only the first event is logged (no
  // message), the exit is still ok, and the update copy is deleted anyway.
  command_line_ = "-silentupdate " + (testsupport::CaseDir() / "no such folder" / "vovuzozo").string();
  EXPECT_EQ(Run(command_line_), startup::kExitOk);
  EXPECT_EQ(log_.events().size(), 1u) << "no message";
  EXPECT_FALSE(std::filesystem::exists(update_copy_));
}

TEST_F(UpdateModeTest, UpdateCopyPointedAtItselfKeepsItsFile) {
  WriteFile(Marker(), "lock");
  // Pointed at itself, the copy keeps its own file instead of deleting it, and with the marker
  // present it starts itself.
  EXPECT_EQ(Run("-silentupdate " + update_copy_.string()), startup::kExitOk);
  EXPECT_EQ(ReadAll(update_copy_), kNewBuild);
  EXPECT_TRUE(log_.Contains("start " + update_copy_.string()));
}

}  // namespace
}  // namespace startup_test

/*
 * Drives startup::Run in normal mode through the StartupTest fixture, whose hooks, prompt and
 * process services all append to one event log. The checks cover the order of the steps from
 * resource root to shut down and where the run stops when the toolkit or the store fails or login
 * is closed. They also cover how a second start treats an OtherClient child holding the
 * single-instance lock, and how a lock file and record left by a killed client are judged. Last
 * come the desktop entry, the install record, the data folder's permissions and the reuse of a
 * skin folder in any letter case.
 */
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/install_record.h"
#include "startup_fixture.h"
#include "support/wait.h"

namespace startup_test {
namespace {

using Events = std::vector<std::string>;

// The event AnsweringPrompt logs for the already-running question: "question ", then the caption,
// ": " and the text.
const std::string kQuestion = "question 提示: 客户端不能重复运行，是否关闭之前的程序！";

TEST_F(StartupTest, NormalModeRunsItsStepsInOrderAndHandsOverToTheLoginWindow) {
  std::string record_during_login;
  bool lock_held_during_login = false;
  // Sampled from inside the login hook, while Run is still in progress, because both the record
  // and the lock are gone once it returns.
  during_login_ = [&] {
    record_during_login = std::to_string(platform::ReadInstanceProcessId(startup::kInstanceRecordName));
    lock_held_during_login = platform::NamedLock::IsHeld(startup::kInstanceLockName);
  };
  // Compared with a trailing separator because the fixture's import hook appends "/" to the
  // working directory.
  const std::string program_folder = (program_folder_ / "").string();

  EXPECT_EQ(Run(), startup::kExitOk);

  // The import step appears only because store_created_ defaults to true. Its folder and the
  // working directory both equal the program folder, so the start-up changes into that folder
  // before importing.
  EXPECT_EQ(log_.events(), (Events{
                               "resource root " + DataFolder().string(),
                               "update worker",
                               "toolkit",
                               "open store " + DataFolder().string(),
                               "import " + program_folder + " cwd " + program_folder,
                               "application name Rozozedar",
                               "login",
                               "message loop",
                               "shut down",
                           }));
  EXPECT_EQ(record_during_login, std::to_string(getpid()));
  EXPECT_TRUE(lock_held_during_login);
  EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "Skin"));
  EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "Plugs"));
  EXPECT_EQ(platform::ReadInstallRecord(inputs_.folders.install_record_file), program_folder);
  // The change of working directory made by Run outlasts the call.
  EXPECT_EQ(std::filesystem::current_path() / "", program_folder_ / "");

  // Lock and record live exactly as long as the start-up.
  EXPECT_FALSE(platform::NamedLock::IsHeld(startup::kInstanceLockName));
  EXPECT_EQ(platform::ReadInstanceProcessId(startup::kInstanceRecordName), 0u);
}

// The crash handler is given the single-instance lock's descriptor while the start-up holds it,
// so that a crash can let go of the lock: letting go of that descriptor frees the lock.
TEST_F(StartupTest, TheLockIsHandedOverForACrashToReleaseWhileItIsHeld) {
  std::vector<int> handed;
  // Called when the descriptor is handed over and again when it is withdrawn; the test expects a
  // real descriptor first, then -1 before the lock is released.
  inputs_.hooks.instance_lock_held = [&](int descriptor) { handed.push_back(descriptor); };
  bool held_before = false;
  bool held_after = true;
  during_login_ = [&] {
    held_before = platform::NamedLock::IsHeld(startup::kInstanceLockName);
    // Releasing the handed descriptor from inside the run does what a crash handler would do:
    // IsHeld then reports the lock free even though the start-up has not released it itself.
    if (!handed.empty() && handed.front() >= 0) ::flock(handed.front(), LOCK_UN);
    held_after = platform::NamedLock::IsHeld(startup::kInstanceLockName);
  };
  EXPECT_EQ(Run(), startup::kExitOk);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_GE(handed[0], 0);
  EXPECT_EQ(handed[1], -1) << "forgotten before the lock goes";
  EXPECT_TRUE(held_before);
  EXPECT_FALSE(held_after);
}

TEST_F(StartupTest, WhereTheNormalModeStops) {
  struct Case {
    std::string name;
    bool toolkit_ready, store_stops, store_created;
    int login_result;
    Events tail;  // the events after "update worker"
  };
  const std::string data = DataFolder().string();
  // An existing store (store_created false) skips the legacy login import. A login result of 0
  // skips the message loop, but shut down still runs. A toolkit failure or a store Stop ends the
  // run with no shut down step.
  const Case cases[] = {
      {"toolkit fails: silent end", false, false, true, 1, {"toolkit"}},
      {"store stops after its message",
       true,
       true,
       true,
       1,
       {"toolkit", "open store " + data, "message 提示: 数据文件打开失败！"}},
      {"existing store: no import",
       true,
       false,
       false,
       1,
       {"toolkit", "open store " + data, "application name Rozozedar", "login", "message loop", "shut down"}},
      {"login closed without logging in: no message loop",
       true,
       false,
       false,
       0,
       {"toolkit", "open store " + data, "application name Rozozedar", "login", "shut down"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture persists across iterations, so each case clears the log. Only the events after
    // "update worker" are compared, since the prefix is the same in every case.
    log_.Clear();
    toolkit_ready_ = c.toolkit_ready;
    store_stops_ = c.store_stops;
    store_created_ = c.store_created;
    login_result_ = c.login_result;
    // Every stopping point still returns kExitOk.
    EXPECT_EQ(Run(), startup::kExitOk);
    Events events = log_.events();
    auto worker = std::find(events.begin(), events.end(), "update worker");
    ASSERT_NE(worker, events.end());
    EXPECT_EQ(Events(worker + 1, events.end()), c.tail);
  }
}

TEST_F(StartupTest, WithoutLoginWindowTheStartEndsAtTheHandOver) {
  // A default StartupHooks drops the fixture's logging hooks, so only the store's own log entry
  // can show that the run got that far.
  inputs_.hooks = startup::StartupHooks();
  EXPECT_EQ(Run(), startup::kExitOk);
  EXPECT_TRUE(log_.Contains("open store " + DataFolder().string()));
}

// Answering No: exactly one event comes before the question and none after it. The other client's
// record keeps its pid, and neither the install record nor the desktop entry is written, so the
// single-instance check comes before those writes.
TEST_F(StartupTest, SecondStartAnsweredNoLeavesTheRunningClientAndWritesNothing) {
  OtherClient other;
  ASSERT_TRUE(other.Running());
  prompt_.answer = false;

  EXPECT_EQ(Run(), startup::kExitOk);

  const Events events = log_.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], kQuestion);
  EXPECT_TRUE(other.Running());
  EXPECT_EQ(platform::ReadInstanceProcessId(startup::kInstanceRecordName),
            static_cast<uint32_t>(other.pid()));
  EXPECT_FALSE(std::filesystem::exists(inputs_.folders.install_record_file));
  EXPECT_FALSE(std::filesystem::exists(DesktopEntryFile()));
}

// Answering Yes: the start terminates the pid read from the record, logs a 1000 ms pause
// (recorded, not slept, by LoggingProcesses), then continues as a normal start with its own pid in
// the record.
TEST_F(StartupTest, SecondStartAnsweredYesEndsTheRunningClientAndTakesOver) {
  OtherClient other;
  prompt_.answer = true;
  std::string record_during_login;
  during_login_ = [&] {
    record_during_login = std::to_string(platform::ReadInstanceProcessId(startup::kInstanceRecordName));
  };

  EXPECT_EQ(Run(), startup::kExitOk);

  // The terminated child may still be going away after Run returns, so its end is polled.
  EXPECT_TRUE(testsupport::WaitFor([&] { return !other.Running(); })) << "the first client was ended";
  const Events events = log_.events();
  const Events expected_start{kQuestion, "terminate " + std::to_string(other.pid()), "pause 1000",
                              "update worker"};
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(Events(events.begin() + 1, events.begin() + 5), expected_start);
  EXPECT_EQ(record_during_login, std::to_string(getpid()));
  EXPECT_TRUE(std::filesystem::exists(DesktopEntryFile()));
  EXPECT_TRUE(log_.Contains("login"));
}

TEST_F(StartupTest, SecondStartAnsweredYesWithoutRecordPausesAndContinues) {
  // With no record there is no pid to terminate: the start only pauses and continues, and the
  // lock-holding child is left running.
  OtherClient other(/*publish_record=*/false);
  prompt_.answer = true;
  std::string record_during_login;
  during_login_ = [&] {
    record_during_login = std::to_string(platform::ReadInstanceProcessId(startup::kInstanceRecordName));
  };

  EXPECT_EQ(Run(), startup::kExitOk);

  const Events events = log_.events();
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(Events(events.begin() + 1, events.begin() + 4),
            (Events{kQuestion, "pause 1000", "update worker"}));
  EXPECT_TRUE(other.Running()) << "nothing is known to end";
  EXPECT_EQ(record_during_login, std::to_string(getpid()));
}

// stranger holds neither lock nor record. LeaveAKilledClientBehind leaves an unheld lock file and
// a record naming stranger's live pid. Since no process holds the lock, there is no question and
// no terminate, and the start puts its own pid in the record.
TEST_F(StartupTest, LockFileAndRecordLeftByAKilledClientAreNotBelieved) {
  // A killed client leaves its lock file and its record behind; its process id has since gone to a
  // live process that is not ours.
  OtherClient stranger(/*publish_record=*/false, /*hold_lock=*/false);
  ASSERT_TRUE(LeaveAKilledClientBehind(static_cast<uint32_t>(stranger.pid())));
  ASSERT_TRUE(std::filesystem::exists(platform::NamedLock::FileFor(startup::kInstanceLockName)));
  ASSERT_EQ(platform::ReadInstanceProcessId(startup::kInstanceRecordName),
            static_cast<uint32_t>(stranger.pid()));
  std::string record_during_login;
  during_login_ = [&] {
    record_during_login = std::to_string(platform::ReadInstanceProcessId(startup::kInstanceRecordName));
  };

  EXPECT_EQ(Run(), startup::kExitOk);

  EXPECT_FALSE(log_.Contains(kQuestion));
  EXPECT_FALSE(log_.Contains("terminate " + std::to_string(stranger.pid())));
  EXPECT_TRUE(stranger.Running());
  EXPECT_EQ(record_during_login, std::to_string(getpid()));
}

// Here the lock really is held, by asking, so the question is asked and answered Yes. The record
// names stranger, which holds no lock, so stranger is not terminated and the start still reaches
// login.
TEST_F(StartupTest, RecordOfAKilledClientIsNotBelievedWhileAnotherStartHoldsTheLock) {
  // A second start still asks its question, holding the lock, when the running client is killed;
  // the killed client's process id has since gone to a process that is no client.
  OtherClient asking(/*publish_record=*/false);
  OtherClient stranger(/*publish_record=*/false, /*hold_lock=*/false);
  ASSERT_TRUE(asking.Running() && stranger.Running());
  ASSERT_TRUE(LeaveAKilledClientBehind(static_cast<uint32_t>(stranger.pid())));
  prompt_.answer = true;

  EXPECT_EQ(Run(), startup::kExitOk);

  EXPECT_TRUE(log_.Contains(kQuestion)) << "a start that holds the lock runs";
  EXPECT_FALSE(log_.Contains("terminate " + std::to_string(stranger.pid())));
  EXPECT_TRUE(stranger.Running());
  EXPECT_TRUE(log_.Contains("login"));
}

TEST_F(StartupTest, InstanceRecordThatCannotBeCreatedEndsWithCode1) {
  // A 300-character name cannot be created as shared memory, so Run shows its message and returns
  // kExitNoInstanceRecord, with exactly one event logged before that message.
  inputs_.instance_record_name = std::string(300, 'R');  // longer than any shared-memory name
  EXPECT_EQ(Run(), startup::kExitNoInstanceRecord);
  const Events events = log_.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], "message 提示: 软件无法启动，可能您系统中存在与本软件有冲突的程序！");
}

TEST_F(StartupTest, DesktopEntryUnlessTheProgramLivesOnTheDesktop) {
  // Exec quotes the full program path, which contains a space; Path gives the bare program folder.
  const std::string entry_text =
      "[Desktop Entry]\nType=Application\nVersion=1.0\nName=闻洛物流全国网\n"
      "Exec=\"" +
      inputs_.folders.program_path.string() + "\"\nPath=" + program_folder_.string() + "\nTerminal=false\n";
  EXPECT_EQ(Run(), startup::kExitOk);
  EXPECT_EQ(ReadAll(DesktopEntryFile()), entry_text);

  // Written again at every start.
  WriteFile(DesktopEntryFile(), "stale");
  EXPECT_EQ(Run(), startup::kExitOk);
  EXPECT_EQ(ReadAll(DesktopEntryFile()), entry_text);

  // The program in the desktop folder itself, named with or without a trailing separator.
  for (const std::string& desktop : {program_folder_.string(), (program_folder_ / "").string()}) {
    inputs_.folders.desktop_folder = desktop;
    EXPECT_EQ(Run(), startup::kExitOk);
    EXPECT_FALSE(std::filesystem::exists(program_folder_ / "闻洛物流全国网.desktop")) << desktop;
  }
}

// The data folder holds the saved passwords: a first start under the usual umask makes it the
// user's alone, and a start over a folder an older client left open tightens it and its files.
TEST_F(StartupTest, DataFolderIsMadePrivate) {
  // 01000 lies outside the 0777 mask, so a missing file never matches an expected mode.
  auto mode_of = [](const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000u;
  };
  // Under umask 022, a plain creation would give 0755, so 0700 shows the mode is set explicitly.
  // umask returns the old mask, which is restored after the runs.
  const mode_t old_mask = umask(022);
  EXPECT_EQ(Run(), startup::kExitOk);
  EXPECT_EQ(mode_of(DataFolder()), 0700u);

  // The second run finds the folder at 0755 and files it did not create at 0644, and tightens all
  // of them.
  ASSERT_EQ(chmod(DataFolder().c_str(), 0755), 0);
  WriteFile(DataFolder() / "VUVedaza.db", "store", 0644);
  WriteFile(DataFolder() / "update.part", "download", 0644);
  EXPECT_EQ(Run(), startup::kExitOk);
  umask(old_mask);
  EXPECT_EQ(mode_of(DataFolder()), 0700u);
  EXPECT_EQ(mode_of(DataFolder() / "VUVedaza.db"), 0600u);
  EXPECT_EQ(mode_of(DataFolder() / "update.part"), 0600u);
}

TEST_F(StartupTest, ExistingSkinFolderOfAnyCaseIsUsed) {
  // A lowercase "skin" folder is reused rather than adding "Skin" beside it; Plugs is still
  // created.
  std::filesystem::create_directories(DataFolder() / "skin");
  EXPECT_EQ(Run(), startup::kExitOk);
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "Skin"));
  EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "skin"));
  EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "Plugs"));
}

}  // namespace
}  // namespace startup_test

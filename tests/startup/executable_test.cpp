// The built client executable, run as a user would run it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/install_record.h"
#include "platform/instance_record.h"
#include "platform/named_lock.h"
#include "platform/process.h"
#include "startup_fixture.h"
#include "support/isolation.h"
#include "support/wait.h"

namespace startup_test {
namespace {

std::filesystem::path ClientExecutable() {
#ifdef VOVUZOZO_CLIENT_EXE
  return VOVUZOZO_CLIENT_EXE;
#else
  return {};
#endif
}

// Runs program with the arguments, its error stream into errors_file; the exit code, or -1.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& errors_file) {
  std::vector<std::string> shell_arguments{"-c", "exec \"$@\" 2>\"$0\"", errors_file.string(),
                                           program.string()};
  shell_arguments.insert(shell_arguments.end(), arguments.begin(), arguments.end());
  auto pid = platform::StartProgram("/bin/sh", shell_arguments);
  if (!pid) return -1;
  int status = 0;
  if (waitpid(*pid, &status, 0) != *pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// What a scripted start writes when it finds a running client (and answers "No").
constexpr char kToldClientRuns[] = "提示: 客户端不能重复运行，是否关闭之前的程序！";

// A client started interactively (windows offscreen): it waits at its login window until killed.
class ClientAtLoginWindow {
 public:
  ClientAtLoginWindow(const std::filesystem::path& program, const std::filesystem::path& errors_file) {
    auto pid = platform::StartProgram("/bin/sh", {"-c", "unset VOVUZOZO_NONINTERACTIVE; exec \"$@\" 2>\"$0\"",
                                                  errors_file.string(), program.string()});
    if (pid) pid_ = *pid;
  }
  ~ClientAtLoginWindow() { Kill(); }
  int pid() const { return pid_; }
  // Ends it as a crash would: none of its own clean-up runs.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int pid_ = -1;
};

class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ClientExecutable().empty()) GTEST_SKIP() << "the client executable is not part of this build";
    errors_ = testsupport::CaseDir() / "errors.txt";
    // Scripted runs: no windows, questions answered "No" on the error stream.
    setenv("VOVUZOZO_NONINTERACTIVE", "1", 1);
    std::filesystem::create_directories(testsupport::CaseDir() / "home" / "Desktop");
  }
  std::filesystem::path DataFolder() const { return testsupport::CaseDir() / "data" / "VOVuzozo"; }
  void TearDown() override {
    unsetenv("VOVUZOZO_NONINTERACTIVE");
    unsetenv("VOVUZOZO_DEPLOYMENT");
    platform::SharedRecord::Remove(startup::kInstanceRecordName);  // what a killed client left
  }
  std::filesystem::path errors_;
};

TEST_F(ExecutableTest, FirstStartCreatesTheStoreAndEndsAtTheHandOver) {
  EXPECT_EQ(RunProgram(ClientExecutable(), {}, errors_), 0) << ReadAll(errors_);
  EXPECT_TRUE(std::filesystem::is_regular_file(DataFolder() / "VUVedaza.db"));
  EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "Skin"));
  EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "Plugs"));
  EXPECT_EQ(platform::ReadInstallRecord(platform::InstallRecordFile()),
            ClientExecutable().parent_path() / "");
  EXPECT_TRUE(
      std::filesystem::exists(testsupport::CaseDir() / "home" / "Desktop" / "闻洛物流全国网.desktop"));
  EXPECT_EQ(ReadAll(errors_), "");
}

// The data folder holds the saved passwords: a first start under the usual umask makes it and
// the store the user's alone, and a start over a folder an older client left open tightens it.
TEST_F(ExecutableTest, DataFolderAndStoreArePrivate) {
  auto mode_of = [](const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000u;
  };
  const mode_t old_mask = umask(022);
  EXPECT_EQ(RunProgram(ClientExecutable(), {}, errors_), 0) << ReadAll(errors_);
  EXPECT_EQ(mode_of(DataFolder()), 0700u);
  EXPECT_EQ(mode_of(DataFolder() / "VUVedaza.db"), 0600u);

  ASSERT_EQ(chmod(DataFolder().c_str(), 0755), 0);
  ASSERT_EQ(chmod((DataFolder() / "VUVedaza.db").c_str(), 0644), 0);
  WriteFile(DataFolder() / "left.dmp", "dump");
  ASSERT_EQ(chmod((DataFolder() / "left.dmp").c_str(), 0644), 0);
  EXPECT_EQ(RunProgram(ClientExecutable(), {}, errors_), 0) << ReadAll(errors_);
  umask(old_mask);
  EXPECT_EQ(mode_of(DataFolder()), 0700u);
  EXPECT_EQ(mode_of(DataFolder() / "VUVedaza.db"), 0600u);
  EXPECT_EQ(mode_of(DataFolder() / "left.dmp"), 0600u);
}

TEST_F(ExecutableTest, SecondStartIsToldAndAnswersNo) {
  OtherClient other;
  ASSERT_TRUE(other.Running());
  EXPECT_EQ(RunProgram(ClientExecutable(), {}, errors_), 0);
  EXPECT_NE(ReadAll(errors_).find(kToldClientRuns), std::string::npos) << ReadAll(errors_);
  EXPECT_TRUE(other.Running());
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "VUVedaza.db"));
}

TEST_F(ExecutableTest, AClientKilledAtItsLoginWindowNoLongerCountsAsRunning) {
  // The held client's session looks for its service on loopback only.
  const auto settings = testsupport::CaseDir() / "deployment.ini";
  WriteFile(settings, "[service]\nservers=127.0.0.1\nport=1\necho_port=1\n[web]\nhost=127.0.0.1\nport=1\n");
  setenv("VOVUZOZO_DEPLOYMENT", settings.c_str(), 1);
  const auto first_errors = testsupport::CaseDir() / "first-errors.txt";
  ClientAtLoginWindow first(ClientExecutable(), first_errors);
  ASSERT_GT(first.pid(), 0);
  // The shell execs the client, so the client has the shell's process id.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        return platform::ReadInstanceProcessId(startup::kInstanceRecordName) ==
                   static_cast<uint32_t>(first.pid()) &&
               std::filesystem::exists(DataFolder() / "VUVedaza.db");
      },
      std::chrono::seconds(60)))
      << ReadAll(first_errors);
  EXPECT_EQ(RunProgram(ClientExecutable(), {}, errors_), 0);
  ASSERT_NE(ReadAll(errors_).find(kToldClientRuns), std::string::npos)
      << "while the first client runs, another start is told: " << ReadAll(errors_);

  const auto killed = static_cast<uint32_t>(first.pid());
  first.Kill();
  EXPECT_EQ(platform::ReadInstanceProcessId(startup::kInstanceRecordName), killed)
      << "the killed client left its record behind";
  EXPECT_TRUE(std::filesystem::exists(platform::NamedLock::FileFor(startup::kInstanceLockName)))
      << "the killed client left its lock file behind";

  EXPECT_EQ(RunProgram(ClientExecutable(), {}, errors_), 0);
  EXPECT_EQ(ReadAll(errors_).find(kToldClientRuns), std::string::npos) << ReadAll(errors_);
  EXPECT_EQ(platform::ReadInstanceProcessId(startup::kInstanceRecordName), 0u)
      << "the next client put its own id over the stale one and removed it when it ended";
}

TEST_F(ExecutableTest, UpdateCopyReplacesTheInstalledClientAndRemovesItself) {
  const auto installed = testsupport::MakeTempDir("opt/freight client") / "vovuzozo";
  WriteFile(installed, "old build", 0755);
  const auto update_copy = testsupport::MakeTempDir("download") / "qvupdate";
  std::filesystem::copy_file(ClientExecutable(), update_copy);
  const std::string new_build = ReadAll(update_copy);

  // The path arrives split at its space, as a shell would split it; the copy rejoins it.
  EXPECT_EQ(RunProgram(update_copy, {"-silentupdate", installed.string()}, errors_), 0) << ReadAll(errors_);

  EXPECT_EQ(ReadAll(installed), new_build);
  EXPECT_FALSE(std::filesystem::exists(update_copy));
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "VUVedaza.db")) << "update mode opens no store";
}

}  // namespace
}  // namespace startup_test

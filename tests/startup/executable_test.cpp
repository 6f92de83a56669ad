// The built client executable, run as a user would run it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include "platform/install_record.h"
#include "platform/process.h"
#include "startup_fixture.h"
#include "support/isolation.h"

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
  void TearDown() override { unsetenv("VOVUZOZO_NONINTERACTIVE"); }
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

TEST_F(ExecutableTest, SecondStartIsToldAndAnswersNo) {
  OtherClient other;
  ASSERT_TRUE(other.Running());
  EXPECT_EQ(RunProgram(ClientExecutable(), {}, errors_), 0);
  EXPECT_NE(ReadAll(errors_).find("提示: 客户端不能重复运行，是否关闭之前的程序！"), std::string::npos)
      << ReadAll(errors_);
  EXPECT_TRUE(other.Running());
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "VUVedaza.db"));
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

/*
 * Tests starting programs and watching them through ProcessHandle. A started sleep can be waited
 * for with a time limit, killed, and then seen as ended even before it is reaped. Arguments and
 * environment reach the child unchanged. Invalid starts and invalid process ids come back as empty
 * results, with error codes where asked.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "support/isolation.h"
#include "support/wait.h"

namespace {

using std::chrono::milliseconds;

TEST(Process, WaitForAndTerminateARunningProgram) {
  auto pid = platform::StartProgram("/usr/bin/sleep", {"30"});
  ASSERT_TRUE(pid);
  auto handle = platform::ProcessHandle::Open(*pid);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->pid(), *pid);
  EXPECT_TRUE(handle->IsRunning());
  // A 20 ms wait on a 30 s sleep times out, so WaitForExit returns false.
  EXPECT_FALSE(handle->WaitForExit(milliseconds(20)));

  // Terminate reports no error; the status checked below shows that it sent SIGKILL.
  EXPECT_FALSE(handle->Terminate());
  // The ended child is not reaped yet: it has ended all the same.
  EXPECT_TRUE(handle->WaitForExit());
  EXPECT_FALSE(handle->IsRunning());
  int status = 0;
  // waitpid succeeding here shows that nothing else has reaped the child.
  ASSERT_EQ(waitpid(*pid, &status, 0), *pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Once the child is reaped its id names no process, so Open fails.
  EXPECT_FALSE(platform::ProcessHandle::Open(*pid)) << "the process is gone";
}

TEST(Process, WaitWithoutLimitReturnsWhenTheProgramEnds) {
  auto pid = platform::StartProgram("/usr/bin/sleep", {"0.2"});
  ASSERT_TRUE(pid);
  auto handle = platform::ProcessHandle::Open(*pid);
  ASSERT_TRUE(handle);
  EXPECT_TRUE(handle->WaitForExit());
  // Reaps the ended child so it does not linger as a zombie.
  waitpid(*pid, nullptr, 0);
}

TEST(Process, StartProgramPassesArgumentsAndEnvironment) {
  const auto folder = testsupport::MakeTempDir("start");
  const auto out = folder / "out";
  setenv("VOVUZOZO_PROCESS_TEST", "from parent", 1);
  // Under sh -c the first word after the script becomes $0 and the next becomes $1, so the output
  // path is $0 and the spaced argument arrives whole as $1.
  auto pid = platform::StartProgram(
      "/bin/sh",
      {"-c", "printf '%s|%s' \"$1\" \"$VOVUZOZO_PROCESS_TEST\" > \"$0\"", out.string(), "with space"});
  ASSERT_TRUE(pid);
  int status = -1;
  waitpid(*pid, &status, 0);
  std::ifstream file(out);
  std::string content;
  std::getline(file, content);
  EXPECT_EQ(content, "with space|from parent");
}

TEST(Process, FailuresComeBackAsValues) {
  std::error_code ec;
  EXPECT_FALSE(platform::StartProgram("/no/such/program", {}, &ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(platform::ProcessHandle::Open(0));
  EXPECT_FALSE(platform::ProcessHandle::Open(-5));
  EXPECT_FALSE(platform::ProcessHandle::Open(4194304 + 1)) << "above the largest process id";
  EXPECT_EQ(platform::CurrentProcessId(), getpid());
}

}  // namespace

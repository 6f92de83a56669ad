// The crash handler in a child process that crashes: the dump it leaves for the reporter, the
// reporter's command line, the dump's removal, the exit status, and the backtrace the dump
// reader makes of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "command_output.h"
#include "crash/crash_handler.h"
#include "crash/last_login.h"
#include "crash/reporter.h"
#include "support/isolation.h"
#include "support/wait.h"

namespace crash_test {
namespace {

int* volatile g_nowhere = nullptr;
volatile int g_depth_limit = -1;

[[gnu::noinline]] void WriteThroughNull() {
  *g_nowhere = 1;
}
[[gnu::noinline]] void AbortOnPurpose() {
  std::abort();
}
[[gnu::noinline]] void ThrowUncaught() {
  throw std::runtime_error("lost order");
}
[[gnu::noinline]] int RecurseWithoutEnd(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == g_depth_limit) return 0;
  return RecurseWithoutEnd(depth + 1) + frame[0];
}
void WriteThroughNullOnAnotherThread() {
  std::thread(WriteThroughNull).join();
}

// The test body catches exceptions: this boundary lets none out, as main lets none out.
void WithoutCatching(void (*crash)()) noexcept {
  crash();
}
void OverflowTheStack() {
  RecurseWithoutEnd(0);
}

// A reporter that keeps what it was given: its arguments, a copy of the dump and of its login file
// with that file's mode. It sends nothing, as a reporter whose host cannot be reached.
std::filesystem::path WriteRecordingReporter() {
  const auto script = testsupport::CaseDir() / "reporter.sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\ncp \"$2\" \"$0.dump\"\n"
                        << "cp \"$2.login\" \"$0.login\"\nstat -c %a \"$2.login\" > \"$0.mode\"\nexit 1\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

struct CrashCase {
  const char* name;
  void (*crash)();
  int signal;
  const char* dump_text;  // a line the dump must hold
  const char* function;   // where the reader must place the crash
};

TEST(CrashHandler, ACrashLeavesADumpForTheReporterAndEndsTheProcess) {
  const CrashCase cases[] = {
      {"null write", WriteThroughNull, SIGSEGV, "address 0x0000000000000000\n", "WriteThroughNull"},
      {"null write on another thread", WriteThroughNullOnAnotherThread, SIGSEGV,
       "address 0x0000000000000000\n", "WriteThroughNull"},
      {"abort", AbortOnPurpose, SIGABRT, "signal 6 SIGABRT\ncode -6\naddress 0x0000000000000000\n",
       "AbortOnPurpose"},
      {"uncaught exception", ThrowUncaught, SIGABRT,
       "reason uncaught exception std::runtime_error: lost order\n", "ThrowUncaught"},
      {"stack overflow", OverflowTheStack, SIGSEGV, "signal 11 SIGSEGV\n", "RecurseWithoutEnd"},
  };
  const auto reporter = WriteRecordingReporter();
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = testsupport::CaseDir() / "data" / c.name;  // made by the handler
    const auto dump = folder / crash::kDumpFileName;
    std::filesystem::remove(reporter.string() + ".dump");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      crash::RecordLastLogin("zhang3", "A1B2C3");
      if (!crash::InstallCrashHandler({dump, reporter, "1.0.3.5"})) ::_exit(3);
      WithoutCatching(c.crash);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_TRUE(testsupport::WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                                     std::chrono::seconds(60)));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), crash::kCrashExitBase + c.signal);
    // Not sent: the dump and its login file stay for the next start.
    EXPECT_TRUE(std::filesystem::exists(dump));
    EXPECT_TRUE(std::filesystem::exists(crash::LoginFileOf(dump)));
    // The account and machine reach the reporter in a file only this user reads, never on its
    // command line.
    EXPECT_EQ(ReadAll(reporter.string() + ".args"), "--crash-report\n" + dump.string() + "\n1.0.3.5\n");
    EXPECT_EQ(ReadAll(reporter.string() + ".login"), std::string("zhang3\0A1B2C3\0", 14));
    EXPECT_EQ(ReadAll(reporter.string() + ".mode"), "600\n");

    const std::string text = ReadAll(reporter.string() + ".dump");
    ASSERT_EQ(text.rfind("VOVUZOZO-CRASH-DUMP 1\nversion 1.0.3.5\n", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("signal " + std::to_string(c.signal) + " "), std::string::npos);
    EXPECT_NE(text.find(c.dump_text), std::string::npos) << text.substr(0, 600);
    EXPECT_NE(text.find("\nrip 0x"), std::string::npos) << "the failing thread's registers";
    EXPECT_NE(text.find("\n0 pc 0x"), std::string::npos) << "the faulting address opens the backtrace";
    EXPECT_EQ(text.find("\nstack 0x0000000000000000 0\n"), std::string::npos)
        << "bytes near the stack pointer";
    EXPECT_NE(text.find("\nmaps\n"), std::string::npos);

    const std::string readable = ReadableDump(reporter.string() + ".dump");
    EXPECT_NE(readable.find(c.function), std::string::npos) << readable;
  }
}

}  // namespace
}  // namespace crash_test

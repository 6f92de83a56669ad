/*
 * Reads the test-crash switch from the arguments and crashes the process in the chosen way: a
 * write through a null pointer, abort, or an exception that nothing catches.
 */
#include "app/test_crash.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace app {
namespace {

// Kept out of line and named, so that a backtrace of the crash shows them.
int* volatile g_nowhere = nullptr;

[[gnu::noinline]] void CrashByNullWrite() {
  *g_nowhere = 1;
}

[[gnu::noinline]] void CrashByAbort() {
  std::abort();
}

[[gnu::noinline]] void CrashByUncaughtException() {
  throw std::runtime_error("test crash");
}

}  // namespace

TestCrash TestCrashFromArguments(int argc, char** argv) {
  const std::string prefix = "--test-crash=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // rfind at position 0 matches only at the start of the argument; an unknown value after the
    // prefix is passed over and the search goes on to later arguments.
    if (arg.rfind(prefix, 0) != 0) continue;
    const std::string how = arg.substr(prefix.size());
    if (how == "null-write") return TestCrash::NullWrite;
    if (how == "abort") return TestCrash::Abort;
    if (how == "throw") return TestCrash::UncaughtException;
  }
  return TestCrash::None;
}

void CrashOnPurpose(TestCrash how) {
  switch (how) {
    case TestCrash::None:
      return;
    case TestCrash::NullWrite:
      CrashByNullWrite();
      break;
    case TestCrash::Abort:
      CrashByAbort();
      break;
    case TestCrash::UncaughtException:
      CrashByUncaughtException();
      break;
  }
}

}  // namespace app

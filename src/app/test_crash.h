#pragma once
// Test builds only: a switch that makes the client crash on purpose once its main window is up,
// so that tests can follow a crash from the handler to the report service.
#include <string_view>

namespace app {

enum class TestCrash { None, NullWrite, Abort, UncaughtException };

// "--test-crash=null-write", "--test-crash=abort" or "--test-crash=throw" among the arguments.
TestCrash TestCrashFromArguments(int argc, char** argv);

// Crashes in the named way; returns only for TestCrash::None.
void CrashOnPurpose(TestCrash how);

}  // namespace app

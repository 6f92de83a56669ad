#pragma once
// What the client's command line asks for before anything starts: run (normally, or in update
// mode when the update worker started this copy), print the help or the version and end, or end
// at once on an argument the client does not know. The answers follow the form common to Linux
// programs: help and version on standard output with status 0, a usage error on the error stream
// with status 2.
#include <span>
#include <string>
#include <string_view>

namespace app {

inline constexpr int kUsageErrorStatus = 2;

enum class ClientAction { kRun, kHelp, kVersion, kUsageError };

struct ClientOptions {
  ClientAction action = ClientAction::kRun;
  // What to print: the help or version text, or the error message with a hint at --help.
  std::string text;
};

// extra_switches: arguments that another part of the program reads itself, by their start (a
// test build's own switch); they are let through to it.
ClientOptions ParseClientOptions(int argc, const char* const* argv,
                                 std::span<const std::string_view> extra_switches = {});

// Prints the text where the action says and gives the exit status; only for actions other than
// kRun.
int FinishWithoutRunning(const ClientOptions& options);

}  // namespace app

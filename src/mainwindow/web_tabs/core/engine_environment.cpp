/*
 * Decides and applies the web engine's sandbox variables. EngineEnvironmentFor is a pure rule from
 * root status and flag text to the two variables. PrepareWebEngineOnce reads this process's flags,
 * applies the rule, and sets or removes both variables.
 */
#include "mainwindow/web_tabs/core/engine_environment.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <sstream>

namespace web_tabs {
namespace {

constexpr char kDisableSandbox[] = "QTWEBENGINE_DISABLE_SANDBOX";
constexpr char kChromiumFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kNoSandboxFlag[] = "--no-sandbox";

std::string WithoutFlag(const std::string& flags, const std::string& unwanted) {
  std::istringstream in(flags);
  std::string kept;
  // Flags are split on whitespace and rejoined with single spaces, so a non-root "--no-sandbox
  // --foo" becomes "--foo".
  for (std::string flag; in >> flag;) {
    if (flag == unwanted) continue;
    if (!kept.empty()) kept += ' ';
    kept += flag;
  }
  return kept;
}

}  // namespace

EngineEnvironment EngineEnvironmentFor(bool running_as_root, const std::string& chromium_flags) {
  if (running_as_root) return EngineEnvironment{true, chromium_flags};
  return EngineEnvironment{false, WithoutFlag(chromium_flags, kNoSandboxFlag)};
}

void PrepareWebEngineOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* flags = std::getenv(kChromiumFlags);
    // The effective user id decides root, and an unset variable counts as empty flags.
    const EngineEnvironment env = EngineEnvironmentFor(geteuid() == 0, flags ? flags : "");
    if (env.disable_sandbox) {
      setenv(kDisableSandbox, "1", 1);
    } else {
      unsetenv(kDisableSandbox);
    }
    if (env.chromium_flags.empty()) {
      // Empty flags remove the variable instead of leaving it set to empty text.
      unsetenv(kChromiumFlags);
    } else {
      setenv(kChromiumFlags, env.chromium_flags.c_str(), 1);
    }
  });
}

}  // namespace web_tabs

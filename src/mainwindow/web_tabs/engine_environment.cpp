/*
 * Works out and applies the environment the web engine starts with. EngineEnvironmentFor is a pure
 * rule: it takes what the process started with (root or not, the inherited flags, the GUI
 * platform, the chosen Quick backend) and returns the three values to set. PrepareWebEngineOnce
 * reads those inputs from the live process and writes the result back with setenv/unsetenv,
 * guarded so that it runs only on its first call. It must run before the engine starts, because it
 * works only through environment variables.
 */
#include "mainwindow/web_tabs/engine_environment.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <sstream>

namespace webtabs {
namespace {

constexpr char kDisableSandbox[] = "QTWEBENGINE_DISABLE_SANDBOX";
constexpr char kChromiumFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kQuickBackend[] = "QT_QUICK_BACKEND";
constexpr char kNoSandboxFlag[] = "--no-sandbox";
constexpr char kSoftwareBackend[] = "software";

// An empty value removes the variable rather than setting it to the empty text. An inherited
// variable the rule leaves empty is therefore gone after preparation, not left behind.
void SetOrUnset(const char* name, const std::string& value) {
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
}

// An unset variable and one set to the empty text both give "". The rule above cannot tell them
// apart.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Splits on any whitespace and drops every copy of the unwanted flag. It rejoins with single
// spaces, so "--a  --no-sandbox --b --no-sandbox" gives "--a --b". Flags made only of the unwanted
// one give "", and the variable is then unset.
std::string WithoutFlag(const std::string& flags, const std::string& unwanted) {
  std::istringstream in(flags);
  std::string kept;
  for (std::string flag; in >> flag;) {
    if (flag == unwanted) continue;
    if (!kept.empty()) kept += ' ';
    kept += flag;
  }
  return kept;
}

}  // namespace

EngineEnvironment EngineEnvironmentFor(const EngineStart& start) {
  EngineEnvironment env;
  // Root's flags pass through untouched, "--no-sandbox" included. For anyone else the flag is
  // stripped, so the sandbox stays on even when the environment asked for it off.
  env.disable_sandbox = start.running_as_root;
  env.chromium_flags =
      start.running_as_root ? start.chromium_flags : WithoutFlag(start.chromium_flags, kNoSandboxFlag);
  const bool without_gl = start.platform == "offscreen" || start.platform == "minimal";
  // Reads as (no backend chosen && without_gl) ? "software" : chosen. For example, "offscreen"
  // with "" gives "software", "xcb" with "" stays "", and "minimal" with "opengl" keeps "opengl".
  env.quick_backend = start.quick_backend.empty() && without_gl ? kSoftwareBackend : start.quick_backend;
  return env;
}

void PrepareWebEngineOnce(const std::string& platform) {
  // The once_flag is shared by every caller, so a later call with another platform changes
  // nothing. Capturing platform by reference is enough because call_once runs the lambda before
  // returning.
  static std::once_flag once;
  std::call_once(once, [&platform] {
    const EngineEnvironment env = EngineEnvironmentFor(
        {geteuid() == 0, Environment(kChromiumFlags), platform, Environment(kQuickBackend)});
    // For a non-root process this unsets QTWEBENGINE_DISABLE_SANDBOX, dropping any value inherited
    // from the parent.
    SetOrUnset(kDisableSandbox, env.disable_sandbox ? "1" : "");
    SetOrUnset(kChromiumFlags, env.chromium_flags);
    SetOrUnset(kQuickBackend, env.quick_backend);
  });
}

}  // namespace webtabs

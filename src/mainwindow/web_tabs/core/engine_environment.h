#pragma once
// How the web engine is started. It keeps its sandbox; only a process running as root (CI, a
// container) cannot run the engine sandboxed, so there, and only there, the sandbox is turned off.
// The engine is prepared when the first web tab makes its browser, never at the program's start:
// the feed does not pay for a browser nobody opened.
#include <string>

namespace web_tabs {

struct EngineEnvironment {
  bool disable_sandbox = false;  // QTWEBENGINE_DISABLE_SANDBOX
  std::string chromium_flags;    // QTWEBENGINE_CHROMIUM_FLAGS
  bool operator==(const EngineEnvironment&) const = default;
};

// The engine's environment for a process (root or not) started with these engine flags: as root
// the sandbox is off; otherwise it is on, whatever the environment asked, and a "--no-sandbox"
// among the flags is dropped.
EngineEnvironment EngineEnvironmentFor(bool running_as_root, const std::string& chromium_flags);

// Applies the rule to this process's environment; once, before the engine starts.
void PrepareWebEngineOnce();

}  // namespace web_tabs

#pragma once
// How the web engine is started. It keeps its sandbox; only a process running as root (CI, a
// container) cannot run the engine sandboxed, so there, and only there, the sandbox is turned off.
// The engine is prepared when the first web tab makes its browser, never at the program's start:
// the feed does not pay for a browser nobody opened.
#include <string>

namespace webtabs {

struct EngineEnvironment {
  bool disable_sandbox = false;  // QTWEBENGINE_DISABLE_SANDBOX
  std::string chromium_flags;    // QTWEBENGINE_CHROMIUM_FLAGS
  std::string quick_backend;     // QT_QUICK_BACKEND: how the engine's view draws
  bool operator==(const EngineEnvironment&) const = default;
};

// What the process started with.
struct EngineStart {
  bool running_as_root = false;
  std::string chromium_flags;  // QTWEBENGINE_CHROMIUM_FLAGS
  std::string platform;        // the GUI platform ("xcb", "wayland", "offscreen", ...)
  std::string quick_backend;   // QT_QUICK_BACKEND
};

// As root the sandbox is off; otherwise it is on, whatever the environment asked, and a
// "--no-sandbox" among the flags is dropped. A platform without OpenGL (offscreen, minimal: the
// headless runs) draws pages with the software scene graph unless a backend was chosen.
EngineEnvironment EngineEnvironmentFor(const EngineStart& start);

// Applies the rule to this process's environment; once, before the engine starts.
void PrepareWebEngineOnce(const std::string& platform);

}  // namespace webtabs

#pragma once
// WindowOpener: the one way the main window opens other windows. A command (see
// window_commands.h) names the window; each window registers once how it is made, so a new window
// is its own folder plus one registration. Every window is created owned by the main window with
// the command's title, centred on it and run modally; when it cannot be created the main window
// is told (it closes). Commands whose window is not registered open nothing.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "mainwindow/window_opener/window_commands.h"
#include "ui/control.h"
#include "ui/window.h"

namespace window_opener {

// What a registration gets: the command and the control that raised it (the button, the menu
// item, or the message list whose activated row was double-clicked).
struct OpenRequest {
  const WindowCommand& command;
  ui::Control& sender;
};

// Makes the window of a request; null when it cannot be made.
using WindowFactory = std::function<std::unique_ptr<ui::Window>(const OpenRequest&)>;
// Does what a command does when it opens no modal window (the browser, a web tab).
using OpenAction = std::function<void(const OpenRequest&)>;

class WindowOpener {
 public:
  // owner: the window that owns every opened window. creation_failed: called when a window cannot
  // be created.
  WindowOpener(ui::Window& owner, std::function<void()> creation_failed);

  void RegisterWindow(WindowKind window, WindowFactory factory);
  void RegisterAction(WindowKind window, OpenAction action);

  // Opens what the sender's notification opens. False when the command opens no window or its
  // window is not registered (the caller goes on as without an opener).
  bool Open(const std::string& notification, ui::Control& sender);

  // Runs the window owned by the owner, titled, centred and modal; its close result, or -1 after
  // creation_failed when it cannot be created. (For windows opened by other means than a command.)
  int RunOwned(ui::Window& window, const std::string& title);

 private:
  ui::Window& owner_;
  std::function<void()> creation_failed_;
  std::map<WindowKind, WindowFactory> factories_;
  std::map<WindowKind, OpenAction> actions_;
};

}  // namespace window_opener

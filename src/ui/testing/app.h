#pragma once
// Driving windows in tests: an offscreen toolkit with its own data folder and the skin installed,
// windows opened without a modal loop, and real mouse and key events on controls by name.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ui/control.h"
#include "ui/testing/recording_dialogs.h"
#include "ui/window.h"

namespace ui {
class Menu;
}

namespace ui::testing {

// Waits for the condition while the Qt event loop runs, up to the deadline.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Real input on a control's widget (the window must be shown). False when there is no widget.
bool Click(Control* control, int button = MouseEvent::kLeft);
bool DoubleClick(Control* control);
bool TypeText(Control* control, const std::string& text);
bool PressKey(Control* control, KeyEvent::Key key);
// Clicks an item of an open menu (not of a submenu). False when it is not shown.
bool ChooseMenuItem(Menu* menu, const std::string& name);
// Renders the window to a PNG file.
bool SaveScreenshot(const Window& window, const std::filesystem::path& file);

template <class T>
class WindowDriver {
 public:
  explicit WindowDriver(std::unique_ptr<T> window) : window_(std::move(window)) {}
  T* operator->() const { return window_.get(); }
  T& window() const { return *window_; }
  explicit operator bool() const { return window_ && window_->IsCreated(); }

  template <class C = Control>
  C* Find(std::string_view name) const {
    return window_->template Find<C>(name);
  }
  bool Click(std::string_view name) const { return testing::Click(Find(name)); }
  bool RightClick(std::string_view name) const { return testing::Click(Find(name), MouseEvent::kRight); }
  bool DoubleClick(std::string_view name) const { return testing::DoubleClick(Find(name)); }
  bool Type(std::string_view name, const std::string& text) const {
    return testing::TypeText(Find(name), text);
  }
  bool Press(std::string_view name, KeyEvent::Key key) const { return testing::PressKey(Find(name), key); }

 private:
  std::unique_ptr<T> window_;
};

class App {
 public:
  // Needs the Qt application to exist (the test main creates it). Makes a data folder in the
  // test's XDG_DATA_HOME, installs the skin of the source tree and records dialogs.
  App();
  ~App();

  RecordingDialogs& dialogs() { return *dialogs_; }
  const std::filesystem::path& DataFolder() const { return data_folder_; }
  bool WaitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
    return testing::WaitFor(condition, deadline);
  }

  // Creates and shows the window ("windowinit" has been delivered when this returns, unless the
  // layout failed: then the driver is false and the window's LastError says why).
  template <class T, class... Args>
  WindowDriver<T> Open(Args&&... args) {
    auto window = std::make_unique<T>(std::forward<Args>(args)...);
    if (window->Create(nullptr)) Show(*window);
    return WindowDriver<T>(std::move(window));
  }

 private:
  static void Show(Window& window);
  std::filesystem::path data_folder_;
  RecordingDialogs* dialogs_;
  std::unique_ptr<Dialogs> previous_dialogs_;
};

}  // namespace ui::testing

#pragma once
// ui::Window: the base of every window. A window names its class, skin folder and layout file,
// may create the system's own controls in its factory, and receives notifications of its
// controls and messages posted to it. The toolkit builds the control tree from the layout,
// delivers "windowinit" when the window is first shown, and runs it modal or modeless.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"
#include "ui/fonts.h"
#include "ui/notification.h"
#include "ui/window_handle.h"

class QWidget;

namespace ui {

class Menu;
class WindowWidget;

namespace detail {
struct NativeAccess;
}

struct WindowOptions {
  std::string title;
  bool top_level = false;  // an independent top-level window (the main window) instead of a dialog
  // A small frameless tool window (notices): above other windows and out of the task bar.
  bool tool_window = false;
};

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // --- what a window implements ---
  virtual std::string ClassName() const = 0;
  virtual std::filesystem::path SkinFolder() const;
  virtual std::string LayoutFile() const = 0;
  // The system's own controls by layout class name; nullptr lets the toolkit build its own.
  virtual std::unique_ptr<Control> CreateControl(const std::string& class_name);
  virtual void Notify(const Notification& notification);
  // Messages posted to the window (on the user-interface thread).
  virtual void HandleMessage(Message& message);
  // Called once the native window is gone; a self-owned window deletes itself here.
  virtual void FinalRelease() {}
  // After the layout is loaded, before the window is first shown.
  virtual void InitWindow() {}
  // Keys that reach the window; true when handled. By default Escape closes with result 0.
  virtual bool KeyPressed(const KeyEvent& key);
  // The pointer entered the window or moved over it.
  virtual void PointerOver() {}
  // The window became the active window (true) or lost that to another window (false).
  virtual void ActiveChanged(bool /*active*/) {}
  // The window became maximised or normal (after the window system changed it, whoever asked).
  virtual void MaximizedChanged(bool /*maximized*/) {}

  // --- what the toolkit provides ---
  // Builds the native window and its controls. False on a layout error (see LastError). With an
  // owner the window stays in front of it. Messages posted before (see Handle) arrive after this.
  bool Create(Window* owner, const WindowOptions& options = {});
  const std::string& LastError() const { return error_; }
  bool IsCreated() const { return widget_ != nullptr; }

  // Runs the window modally (creating it when needed); returns the close result (-1 when the
  // window could not be created).
  int ShowModal(Window* owner = nullptr);
  void Show();
  void ShowMaximized();
  void Hide();
  // Raises the window and makes it the active window (it gets the keyboard focus).
  void Activate();
  void CenterWindow();
  // Ends a modal run with the result, or closes a modeless window (its native window goes once
  // the current event is handled, then FinalRelease runs).
  void Close(int result = 0);
  // Closes a modeless window and releases it at once (not from the window's own handlers).
  void CloseNow(int result = 0);
  int Result() const { return result_; }
  // The window this one was created for while that one is open, else nullptr.
  Window* Owner() const;

  void Minimize();
  void Maximize();
  void Restore();
  bool IsMaximized() const;
  void Resize(int width, int height);
  Size ClientSize() const;
  // The window on the screen, frame included, and a move of its top-left corner there.
  Rect FrameRect() const;
  void Move(Point top_left);
  // The work area (the screen less panels and task bars) of the screen the window is on, else of
  // the primary screen.
  Rect ScreenWorkArea() const;
  // 0 (transparent) to 1 (opaque).
  void SetOpacity(double opacity);
  double Opacity() const;
  void SetTitle(const std::string& title);
  // The window's icon, an image of the skin folder ("app_icon.png").
  void SetIcon(const std::string& skin_image);
  std::string Title() const;

  // The target for posted messages. From construction on: messages posted before Create wait
  // and arrive in order once the native window exists; after the close they are dropped.
  WindowHandle Handle() const { return WindowHandle(handle_state_); }

  Control* Root() const { return root_.get(); }
  Control* FindControl(std::string_view name) const;
  template <class T>
  T* Find(std::string_view name) const {
    return dynamic_cast<T*>(FindControl(name));
  }

  const FontTable& Fonts() const { return fonts_; }
  // A default style of the layout (<Default name="VScrollBar" value="..."/>), or empty.
  std::string DefaultStyle(const std::string& name) const;

  // Opens a popup menu from its layout file at a point of the screen (or under a control's
  // lower-left corner); its "menu" notifications come to this window. Nullptr on a layout error.
  Menu* OpenMenu(const std::string& layout_file, Point screen_pos);
  Menu* OpenMenu(const std::string& layout_file, const Control* anchor);

  // Delivers a notification to Notify (the toolkit and the system's controls call it).
  void SendNotify(const Notification& notification);

  // Toolkit internals.
  void DeliverMessage(Message& message);
  void DeliverKey(const KeyEvent& key);
  void OnFirstShow();
  void OnNativeClosed();
  void ForgetMenu(Menu* menu);
  FontTable& MutableFonts() { return fonts_; }
  void SetDefaultStyle(const std::string& name, const std::string& value);
  void SetRoot(std::unique_ptr<Control> root);

 private:
  friend struct detail::NativeAccess;
  void OpenHandleState();
  void DestroyNative();
  // The owner's native window while it is open, else nullptr.
  QWidget* OwnerWidget() const;

  std::shared_ptr<detail::HandleState> handle_state_;
  WindowWidget* widget_ = nullptr;
  // The owner's handle state: its native window while open, nothing once it is gone.
  std::weak_ptr<detail::HandleState> owner_state_;
  std::unique_ptr<Control> root_;
  FontTable fonts_;
  std::vector<std::pair<std::string, std::string>> default_styles_;
  std::vector<std::unique_ptr<Menu>> menus_;
  std::string error_;
  int result_ = 0;
  bool initialised_ = false;
  bool closing_ = false;
  bool modal_ = false;
};

}  // namespace ui

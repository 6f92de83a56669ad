#pragma once
// PopupDialog: the popup notice. A small top-most window with a marked-up title and message that
// rises out of the bottom-right corner of the screen's work area, can fade away by itself after a
// delay, and turns opaque and waits while the pointer rests on it. Notices own themselves: create
// one with new (or ShowPopupNotice), show it, and never delete it; it deletes itself once its
// native window is gone. Several can be open at once. User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/popups/popup_motion.h"
#include "platform/clock.h"
#include "ui/window.h"

namespace popups {

class PopupDialog : public ui::Window {
 public:
  // The clock drives rise, wait and fade (tests give a still one and call Pump).
  explicit PopupDialog(const platform::Clock& clock = platform::DefaultClock());
  ~PopupDialog() override;

  std::string ClassName() const override { return "PopupDialog"; }
  std::string LayoutFile() const override { return "PopupDialog.xml"; }

  // Marked-up title (shown in lblTitle) and message (txtMessage).
  void SetText(const std::string& title, const std::string& message);
  // Client size to apply when showing; kept only when both are non-zero.
  void SetSize(int width, int height);

  using ui::Window::Show;
  // Creates the window "通知" for the owner (may be null), puts it just below the work area's
  // bottom-right corner and starts it rising; with automatic close it fades out delay seconds
  // after this call. False when the layout cannot be loaded: the notice has then deleted itself.
  bool Show(ui::Window* owner, bool auto_close, uint32_t delay_seconds);

  const std::string& TitleText() const { return title_; }
  const std::string& MessageText() const { return message_; }
  const PopupMotion& Motion() const { return motion_; }
  // The layered opacity now set on the window, 0..255.
  int WindowAlpha() const;

  // Runs the timer steps that are due on the clock now (the window's own timer does this too).
  void Pump();
  // What the pointer check asks; by default the real pointer against the window's rectangle.
  void SetPointerProbe(std::function<bool(const ui::Rect& enlarged_window)> probe) {
    pointer_probe_ = std::move(probe);
  }
  // The pointer moved over the window (the window's own pointer entries and moves call this too).
  void OnPointerMoved();
  void PointerOver() override { OnPointerMoved(); }

  // The notices open now, oldest first.
  static std::vector<PopupDialog*> OpenNotices();
  // Closes and releases every open notice at once (before the toolkit goes).
  static void CloseAll();

  void Notify(const ui::Notification& n) override;
  bool KeyPressed(const ui::KeyEvent& key) override;
  void FinalRelease() override;

 private:
  void OnInit();
  void Apply(const PopupMotion::Effects& effects);
  void ScheduleNextTick();
  void StopTicks();
  ui::Rect WindowRect() const;
  ui::Rect WorkArea() const;
  void SetWindowAlpha(int alpha);

  const platform::Clock& clock_;
  PopupMotion motion_;
  std::string title_;
  std::string message_;
  int requested_width_ = 0;
  int requested_height_ = 0;
  int alpha_ = 255;
  std::function<bool(const ui::Rect&)> pointer_probe_;
};

// Creates a self-owned notice with the texts and client size (0, 0: the layout's) and shows it.
// Returns it (valid until it closes), or nullptr when the layout cannot be loaded.
PopupDialog* ShowPopupNotice(ui::Window* owner, const std::string& title, const std::string& message,
                             bool auto_close, uint32_t delay_seconds, int width = 0, int height = 0);

}  // namespace popups

#pragma once
// Toolkit internals shared by window.cpp, window_handle.cpp and menu.cpp. Only src/ui and
// src/ui/testing include it.
#include <QDialog>
#include <QEvent>
#include <QPoint>
#include <mutex>
#include <optional>
#include <vector>

#include "ui/notification.h"

namespace ui {

class Window;

namespace detail {

// What the handles of one window share. A window starts waiting for its native window, is open
// while that exists, and is closed from its close on (a reopened window gets a new state).
struct HandleState {
  enum class Phase { kWaiting, kOpen, kClosed };
  std::mutex mutex;
  Phase phase = Phase::kWaiting;
  QObject* target = nullptr;     // the native window while open
  Window* window = nullptr;      // until the native window goes
  std::vector<Message> waiting;  // posted while waiting, in order
};

// A posted window message on its way to the user-interface thread.
class MessageEvent : public QEvent {
 public:
  explicit MessageEvent(Message message) : QEvent(EventType()), message_(std::move(message)) {}
  Message& message() { return message_; }
  static QEvent::Type EventType();

 private:
  Message message_;
};

}  // namespace detail

// Moves a top-level widget (a window, a message box) to its place for the owner (may be null):
// centred on the owner's frame in screen coordinates, inside the work area of the owner's screen.
void PlaceOnOwner(QWidget& window, const QWidget* owner);

// Chooses, before the application starts, how web pages are drawn: without the GPU unless the
// environment names a Qt Quick backend, and only then with OpenGL contexts shared with the windows.
void ChooseWebContentDrawing();

// Makes sure that Qt knows where a top-level widget is once it is mapped, each time it shows, as
// the window system has it (window_placement_keeper.cpp says what goes wrong otherwise). Needs
// the native window: call it from the widget's showEvent or after winId(); once is enough.
void KeepPlacementWhenMapped(QWidget& top_level);

// Gives a top-level widget, before its native window exists, the surface that GPU-drawn children
// (web pages) need, so that the first of them does not recreate the native window.
void PrepareSurfaceForGpuContent(QWidget& top_level);

// The native window of a ui::Window.
class WindowWidget : public QDialog {
 public:
  explicit WindowWidget(Window* window);
  void Detach() { window_ = nullptr; }
  // The toolkit window, or nullptr once it let go of this native window.
  Window* Owner() const { return window_; }
  void SetCaptionBand(int height) { caption_height_ = height; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  Window* window_;
  int caption_height_ = 0;
  bool was_maximized_ = false;
  std::optional<QPoint> caption_press_;  // where a press in the caption band began (global)
  QPoint caption_offset_;                // that point from the window's top left
};

}  // namespace ui

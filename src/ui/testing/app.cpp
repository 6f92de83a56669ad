/*
 * Test helpers that send real Qt mouse and key events to the widget behind a control, wait while
 * the event loop runs, and set up an App fixture. Click, DoubleClick, TypeText and PressKey look
 * up the widget first and return false when there is none. App gives the test a data folder with
 * the skin installed, and puts RecordingDialogs in place of the program's dialogs service until it
 * is destroyed, when the previous service comes back.
 */
#include "ui/testing/app.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "ui/menu.h"
#include "ui/native_internal.h"
#include "ui/toolkit.h"

namespace ui::testing {
namespace {

// Events are aimed at the middle of the widget in its own coordinates; a 100 by 30 widget is hit
// at (50, 15).
QPoint Center(QWidget* w) {
  return QPoint(w->width() / 2, w->height() / 2);
}

// Any key not listed here is sent as Qt::Key_unknown.
Qt::Key QtKey(KeyEvent::Key key) {
  switch (key) {
    case KeyEvent::Key::kReturn:
      return Qt::Key_Return;
    case KeyEvent::Key::kEscape:
      return Qt::Key_Escape;
    case KeyEvent::Key::kUp:
      return Qt::Key_Up;
    case KeyEvent::Key::kDown:
      return Qt::Key_Down;
    case KeyEvent::Key::kHome:
      return Qt::Key_Home;
    case KeyEvent::Key::kEnd:
      return Qt::Key_End;
    case KeyEvent::Key::kPageUp:
      return Qt::Key_PageUp;
    case KeyEvent::Key::kPageDown:
      return Qt::Key_PageDown;
    case KeyEvent::Key::kSpace:
      return Qt::Key_Space;
    default:
      return Qt::Key_unknown;
  }
}

}  // namespace

// Polls the condition, running queued events for up to 5 ms between checks so that handlers and
// timers can make it come true. At the deadline the condition is checked once more, so a change
// made by the last batch of events still counts.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

bool Click(Control* control, int button) {
  QWidget* w = WidgetOf(control);
  if (!w) return false;
  // Any button other than the right one is sent as the left button.
  Qt::MouseButton qt_button = button == MouseEvent::kRight ? Qt::RightButton : Qt::LeftButton;
  QTest::mouseClick(w, qt_button, Qt::NoModifier, Center(w));
  return true;
}

bool DoubleClick(Control* control) {
  QWidget* w = WidgetOf(control);
  if (!w) return false;
  // A double click is press, release, double-click press, release, as a real mouse sends it.
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, Center(w));
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, Center(w));
  return true;
}

bool TypeText(Control* control, const std::string& text) {
  QWidget* w = WidgetOf(control);
  if (!w) return false;
  // The widget takes the focus before the keys, as when the user clicks into a field.
  w->setFocus(Qt::MouseFocusReason);
  // The text is decoded as UTF-8; characters below 0x80 are sent as clicks of their own key.
  for (QChar c : QString::fromStdString(text)) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(w, static_cast<char>(c.unicode()));
    } else {
      // Characters without a key of their own arrive as text, as from an input method.
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  return true;
}

bool PressKey(Control* control, KeyEvent::Key key) {
  QWidget* w = WidgetOf(control);
  if (!w) return false;
  w->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w, QtKey(key));
  return true;
}

bool ChooseMenuItem(Menu* menu, const std::string& name) {
  if (!menu) return false;
  MenuItem* item = menu->Find(name);
  // Only an item of this menu itself is chosen; an item that Find returns with another owner menu
  // is refused.
  if (!item || item->OwnerMenu() != menu) return false;
  QMenu* native = detail::NativeAccess::NativeMenu(*menu);
  // The item is only clicked once the native menu is visible; after five seconds without that, the
  // call fails.
  if (!WaitFor([&] { return native->isVisible(); }, std::chrono::seconds(5))) return false;
  QRect geometry = native->actionGeometry(detail::NativeAccess::Action(*item));
  // An empty rectangle means the menu shows no place for the action, so there is nothing to click.
  if (geometry.isEmpty()) return false;
  // The pointer moves onto the item before the click, as a real mouse does, so the menu highlights
  // it first.
  QTest::mouseMove(native, geometry.center());
  QTest::mouseClick(native, Qt::LeftButton, Qt::NoModifier, geometry.center());
  return true;
}

bool SaveScreenshot(const Window& window, const std::filesystem::path& file) {
  QWidget* w = WidgetOf(&window);
  if (!w) return false;
  // grab renders the widget and its children; the file is written as PNG whatever its extension.
  return w->grab().save(QString::fromStdString(file.string()), "PNG");
}

App::App() {
  // An empty XDG_DATA_HOME counts as unset, and the system temporary folder is used instead.
  const char* data_home = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base =
      data_home && *data_home ? std::filesystem::path(data_home) : std::filesystem::temp_directory_path();
  data_folder_ = base / "VOVuzozo";
  std::filesystem::create_directories(data_folder_);
  // Copies the source tree's skin into the test data folder and makes that the current skin
  // folder, so windows load their layouts from there.
  Toolkit::InstallSkin(data_folder_, VOVUZOZO_SKIN_SOURCE);
  auto dialogs = std::make_unique<RecordingDialogs>();
  // The raw pointer is kept for dialogs() before ownership moves into SetDialogs; the service it
  // returns is kept for the destructor to put back.
  dialogs_ = dialogs.get();
  previous_dialogs_ = SetDialogs(std::move(dialogs));
}

App::~App() {
  SetDialogs(std::move(previous_dialogs_));
  // Windows closed during the test are deleted once their deferred deletion runs.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void App::Show(Window& window) {
  window.Show();
  // Runs pending events once, so the show event, and with it the window's "windowinit"
  // notification, is handled before the test goes on.
  QCoreApplication::processEvents();
}

}  // namespace ui::testing

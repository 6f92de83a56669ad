#pragma once
// What the popup tests share: an offscreen application with the skin, a still clock, a record of
// links handed to the browser, and the screen's work area.
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "mainwindow/popups/link_opener.h"
#include "mainwindow/popups/popup_dialog.h"
#include "platform/clock.h"
#include "support/isolation.h"
#include "support/manual_clock.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace popups::testing {

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_opener_ = SetLinkOpener([this](const std::string& address) { opened_.push_back(address); });
  }
  void TearDown() override {
    PopupDialog::CloseAll();
    SetLinkOpener(std::move(previous_opener_));
  }

  // The work area as left, top, right, bottom (right and bottom exclusive).
  static ui::Rect WorkArea() {
    const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
    return ui::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  static ui::Rect Geometry(const ui::Window& window) {
    const QRect r = ui::testing::WidgetOf(window)->frameGeometry();
    return ui::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  // Moves the still clock and lets the notice run what is due.
  void Advance(PopupDialog* notice, int ms) {
    clock_.Advance(std::chrono::milliseconds(ms));
    notice->Pump();
  }
  static void PointerEnters(ui::Window& window) {
    QWidget* w = ui::testing::WidgetOf(window);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &enter);
  }
  static bool IsOpen(const PopupDialog* notice) {
    for (PopupDialog* open : PopupDialog::OpenNotices()) {
      if (open == notice) return true;
    }
    return false;
  }
  // Screenshots land in the build folder, where they outlive the test's temporary folders.
  static std::filesystem::path ScreenshotFile(const std::string& name) {
    return testsupport::ScreenshotFolder() / name;
  }

  ui::testing::App app_;
  testsupport::ManualClock clock_{1000};
  std::vector<std::string> opened_;
  LinkOpener previous_opener_;
};

}  // namespace popups::testing

// Periodic images of the shown windows, for runs without a display.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "ui/toolkit.h"

namespace ui {

// Every interval_ms, saves each visible top-level window with an object name as "<name>.png" in
// dir, so each window keeps one image that the next tick replaces.
void Toolkit::RecordWindowImages(const std::filesystem::path& dir, int interval_ms) {
  std::error_code ec;
  // Failure lands in ec and is ignored; the later saves then just fail.
  std::filesystem::create_directories(dir, ec);
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [dir] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // The object name is the file name, so windows without one are skipped.
      if (!w->isVisible() || w->objectName().isEmpty()) continue;
      const auto file = dir / (w->objectName().toStdString() + ".png");
      w->grab().save(QString::fromStdString(file.string()), "PNG");
    }
  });
  timer->start(interval_ms);
}

}  // namespace ui

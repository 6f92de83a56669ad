// A window manager that reparents a new window into its frame can leave Qt believing the window is
// somewhere it is not. The window reports its first configuration while it is still a child of
// the root window; by the time Qt reads that report and asks the X server for the window's
// position, the window may already sit in the manager's frame while the frame itself has not yet
// been moved to its place, so Qt learns the frame's passing position (the screen's top left). The
// manager then moves the frame without telling the window (nothing moved relative to its frame),
// and Qt keeps the wrong position for as long as the window shows: its coordinates on the
// accessibility bus, the cursor rectangle it hands the input method and the places it opens
// drop-downs at are all off by it.
//
// So, when a window the toolkit placed is first exposed after each show, Qt's position of it is
// compared with the one it asked for; where they differ, the position is asked for again. The
// window manager, finding the window already there, answers with the configuration it should have
// sent in the first place (the synthetic one carrying screen coordinates), and Qt takes the
// window's real position from it.
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "ui/window_internal.h"

namespace ui {
namespace {

class PlacementKeeper : public QObject {
 public:
  PlacementKeeper(QWidget& top_level, QWindow& native) : QObject(&native), top_level_(&top_level) {
    native.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* native = static_cast<QWindow*>(watched);
    switch (event->type()) {
      case QEvent::Show:
        // The native window has just been given its geometry and is being mapped: this is where
        // the window was asked to be, before anything the window system reports.
        requested_ = native->position();
        pending_ = true;
        break;
      case QEvent::Hide:
        pending_ = false;
        break;
      case QEvent::Expose:
        if (pending_ && native->isExposed()) {
          pending_ = false;
          Recheck(*native);
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Recheck(QWindow& native) {
    // A window the toolkit did not place is where the window manager put it; a maximised or
    // minimised one is where its state puts it.
    if (!top_level_ || !top_level_->testAttribute(Qt::WA_Moved)) return;
    if (native.windowStates() != Qt::WindowNoState) return;
    if (native.position() != requested_) native.setPosition(requested_);
  }

  QPointer<QWidget> top_level_;
  QPoint requested_;
  bool pending_ = false;
};

}  // namespace

void KeepPlacementWhenMapped(QWidget& top_level) {
  QWindow* native = top_level.windowHandle();
  if (!native || native->findChild<PlacementKeeper*>(QString(), Qt::FindDirectChildrenOnly)) return;
  new PlacementKeeper(top_level, *native);
}

}  // namespace ui

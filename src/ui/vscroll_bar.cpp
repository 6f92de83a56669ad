/*
 * Wraps a vertical QScrollBar made a child of the owner control's widget. Each range or value
 * change the control makes runs under a QSignalBlocker, so valueChanged reaches the OnUserMove
 * callback only for moves the user makes.
 */
#include "ui/vscroll_bar.h"

#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>

#include "ui/native_internal.h"

namespace ui {

struct VScrollBar::Native {
  explicit Native(QWidget* parent) : bar(new QScrollBar(Qt::Vertical, parent)) {}
  // The QPointer turns null if the parent widget deleted the bar first, and deleting null does
  // nothing, so the bar is deleted once whichever side goes first.
  ~Native() { delete bar.data(); }
  QPointer<QScrollBar> bar;  // null once the control's widget took it down
  std::function<void(int)> on_user_move;
};

VScrollBar::VScrollBar(Control& owner) : native_(std::make_unique<Native>(WidgetOf(&owner))) {
  QScrollBar* bar = native_->bar;
  bar->setFocusPolicy(Qt::NoFocus);
  bar->hide();
  // The bar's own calls block the signal, so what arrives here is the user's.
  QObject::connect(bar, &QScrollBar::valueChanged, [native = native_.get()](int value) {
    if (native->on_user_move) native->on_user_move(value);
  });
}

VScrollBar::~VScrollBar() = default;

void VScrollBar::SetMaximum(int maximum) {
  QSignalBlocker block(native_->bar);
  // setRange clamps the current value into 0 to maximum, and that clamp is not reported either.
  native_->bar->setRange(0, maximum);
}

int VScrollBar::Maximum() const {
  return native_->bar->maximum();
}

void VScrollBar::SetSteps(int page, int line) {
  native_->bar->setPageStep(page);
  native_->bar->setSingleStep(line);
}

int VScrollBar::Value() const {
  return native_->bar->value();
}

void VScrollBar::SetValue(int value) {
  QSignalBlocker block(native_->bar);
  native_->bar->setValue(value);
}

void VScrollBar::Show(const Rect& rect) {
  native_->bar->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  native_->bar->show();
  native_->bar->raise();
}

void VScrollBar::Hide() {
  native_->bar->hide();
}

bool VScrollBar::IsVisible() const {
  return native_->bar->isVisible();
}

void VScrollBar::OnUserMove(std::function<void(int value)> handler) {
  native_->on_user_move = std::move(handler);
}

}  // namespace ui

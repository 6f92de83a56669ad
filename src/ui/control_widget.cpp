/*
 * ControlWidget bridges Qt to painted controls: it takes Qt's paint, mouse, key, focus and resize
 * events, turns them into the toolkit's MouseEvent and KeyEvent and calls the control's hooks. An
 * event the control does not handle is ignored or handed to QWidget, so Qt can pass it to the
 * parent widget. Painting wraps a QPainter in the toolkit's Painter and then adds a focus mark.
 * Every handler first checks the control pointer, so a widget left without a control does nothing.
 */
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>

#include "ui/control.h"
#include "ui/control_widget_internal.h"
#include "ui/native_internal.h"
#include "ui/painter.h"

namespace ui {
namespace {

// The accent colour of the skin's links and primary buttons.
constexpr QRgb kFocusMarkColor = 0xFF2F6FB8;

int ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseEvent::kLeft;
    case Qt::RightButton:
      return MouseEvent::kRight;
    case Qt::MiddleButton:
      return MouseEvent::kMiddle;
    default:
      // Extra buttons map to kNone.
      return MouseEvent::kNone;
  }
}

MouseEvent FromQt(MouseEvent::Kind kind, const QMouseEvent& e) {
  MouseEvent m;
  m.kind = kind;
  QPoint p = e.position().toPoint();
  m.pos = Point{p.x(), p.y()};
  // e.button() is the button that changed, so moves report kNone even while a button is held.
  m.button = ButtonOf(e.button());
  return m;
}

}  // namespace

KeyEvent ToKeyEvent(const QKeyEvent& event) {
  KeyEvent k;
  switch (event.key()) {
    case Qt::Key_Return:
    // The main Return key and the keypad Enter both become kReturn; unmapped keys stay kOther but
    // still carry their text.
    case Qt::Key_Enter:
      k.key = KeyEvent::Key::kReturn;
      break;
    case Qt::Key_Escape:
      k.key = KeyEvent::Key::kEscape;
      break;
    case Qt::Key_Up:
      k.key = KeyEvent::Key::kUp;
      break;
    case Qt::Key_Down:
      k.key = KeyEvent::Key::kDown;
      break;
    case Qt::Key_Home:
      k.key = KeyEvent::Key::kHome;
      break;
    case Qt::Key_End:
      k.key = KeyEvent::Key::kEnd;
      break;
    case Qt::Key_PageUp:
      k.key = KeyEvent::Key::kPageUp;
      break;
    case Qt::Key_PageDown:
      k.key = KeyEvent::Key::kPageDown;
      break;
    case Qt::Key_Space:
      k.key = KeyEvent::Key::kSpace;
      break;
    default:
      break;
  }
  k.text = event.text().toStdString();
  return k;
}

ControlWidget::ControlWidget(Control* control) : control_(control) {
  setAttribute(Qt::WA_Hover, false);
  // Hover events and tracking are off, so moves arrive only while a button is held, unless the
  // control turns tracking on.
  setMouseTracking(false);
}

void ControlWidget::paintEvent(QPaintEvent*) {
  if (!control_) return;
  QPainter qp(this);
  qp.setRenderHint(QPainter::SmoothPixmapTransform);
  qp.setRenderHint(QPainter::TextAntialiasing);
  Painter painter = detail::NativeAccess::MakePainter(qp);
  control_->Paint(painter);
  // The mark is shown only for widgets reachable by Tab, so a click-only focus policy draws none.
  if (hasFocus() && (focusPolicy() & Qt::TabFocus)) {
    // The focus mark: a dotted frame just inside the control, in the skin's accent colour.
    qp.setPen(QPen(QColor::fromRgba(kFocusMarkColor), 1, Qt::DotLine));
    qp.setBrush(Qt::NoBrush);
    // On a 100x30 widget rect() spans 0..99 by 0..29, and the adjusted frame runs from (1,1) to
    // (97,27), keeping the one-pixel pen inside the widget.
    qp.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void ControlWidget::mousePressEvent(QMouseEvent* e) {
  if (!control_ || !control_->OnMouse(FromQt(MouseEvent::Kind::kPress, *e))) e->ignore();
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (!control_ || !control_->OnMouse(FromQt(MouseEvent::Kind::kRelease, *e))) e->ignore();
}

void ControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!control_ || !control_->OnMouse(FromQt(MouseEvent::Kind::kDoubleClick, *e))) e->ignore();
}

void ControlWidget::mouseMoveEvent(QMouseEvent* e) {
  if (!control_ || !control_->OnMouse(FromQt(MouseEvent::Kind::kMove, *e))) e->ignore();
}

void ControlWidget::wheelEvent(QWheelEvent* e) {
  MouseEvent m;
  m.kind = MouseEvent::Kind::kWheel;
  QPoint p = e->position().toPoint();
  m.pos = Point{p.x(), p.y()};
  // The vertical angle delta is used; one wheel notch is commonly 120.
  m.wheel_delta = e->angleDelta().y();
  if (!control_ || !control_->OnMouse(m)) e->ignore();
}

void ControlWidget::enterEvent(QEnterEvent*) {
  if (!control_) return;
  MouseEvent m;
  m.kind = MouseEvent::Kind::kEnter;
  // The return value is not used for enter and leave.
  control_->OnMouse(m);
}

void ControlWidget::leaveEvent(QEvent*) {
  if (!control_) return;
  MouseEvent m;
  m.kind = MouseEvent::Kind::kLeave;
  control_->OnMouse(m);
}

void ControlWidget::keyPressEvent(QKeyEvent* e) {
  // An unhandled key goes to QWidget's handler so that Qt can pass it on.
  if (!control_ || !control_->OnKey(ToKeyEvent(*e))) QWidget::keyPressEvent(e);
}

void ControlWidget::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // The repaint draws or erases the focus mark before the control hears of the change.
  update();  // the focus mark
  if (control_) control_->OnFocus(true);
}

void ControlWidget::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
  if (control_) control_->OnFocus(false);
}

void ControlWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Containers arrange their children again from this hook.
  if (control_) control_->OnResize();
}

}  // namespace ui

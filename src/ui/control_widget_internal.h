#pragma once
// Toolkit internals: the Qt widget behind a painted control, which forwards painting, input,
// focus and resizing. Only src/ui and src/ui/testing include it.
#include <QWidget>

namespace ui {

class Control;

class ControlWidget : public QWidget {
 public:
  explicit ControlWidget(Control* control);
  // The control is being destroyed: stop forwarding.
  void Detach() { control_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Control* control_;
};

// Qt key to the toolkit's key.
struct KeyEvent;
KeyEvent ToKeyEvent(const QKeyEvent& event);

}  // namespace ui

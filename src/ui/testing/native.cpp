/*
 * Forwards from the test namespace to the toolkit's internal access to its Qt objects; the menu
 * and action lookups return nullptr for a null argument.
 */
#include "ui/testing/native.h"

#include <QImage>
#include <QPainter>

#include "ui/fonts_internal.h"
#include "ui/native_internal.h"

namespace ui::testing {

QWidget* WidgetOf(const Control* control) {
  return ui::WidgetOf(control);
}

QWidget* WidgetOf(const Window* window) {
  return ui::WidgetOf(window);
}

QWidget* WidgetOf(const Window& window) {
  return ui::WidgetOf(&window);
}

QMenu* NativeMenuOf(const Menu* menu) {
  return menu ? detail::NativeAccess::NativeMenu(*menu) : nullptr;
}

QAction* ActionOf(const MenuItem* item) {
  return item ? detail::NativeAccess::Action(*item) : nullptr;
}

const QFont& QtFontOf(const FontSpec& font_spec) {
  return QtFont(font_spec);
}

// The QPainter on the image ends painting when it goes out of scope, after the callback has drawn.
void PaintOn(QImage& image, const std::function<void(Painter&)>& paint) {
  QPainter qp(&image);
  Painter painter = detail::NativeAccess::MakePainter(qp);
  paint(painter);
}

}  // namespace ui::testing

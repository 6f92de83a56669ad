#pragma once
// Test access to the Qt objects behind the toolkit, for tests that look at what the platform
// shows (pixels, cursor shapes, window flags, menu actions) or send it raw input events. Windows
// and controls never use this; they have the ui:: API.
#include <functional>

class QAction;
class QFont;
class QImage;
class QMenu;
class QWidget;

namespace ui {
struct FontSpec;
class Control;
class Menu;
class MenuItem;
class Painter;
class Window;
}  // namespace ui

namespace ui::testing {

// The Qt widget of a control or window; nullptr when it has none (a window not created).
QWidget* WidgetOf(const Control* control);
QWidget* WidgetOf(const Window* window);
QWidget* WidgetOf(const Window& window);
// The native menu of a popup menu, and the action of one of its items.
QMenu* NativeMenuOf(const Menu* menu);
QAction* ActionOf(const MenuItem* item);
// The Qt font the toolkit draws a font description with.
const QFont& QtFontOf(const FontSpec& font_spec);
// Paints on the image with a toolkit painter, as a control's Paint would.
void PaintOn(QImage& image, const std::function<void(Painter&)>& paint);

}  // namespace ui::testing

#pragma once
// Toolkit internals: the Qt objects behind controls, windows, painters and menus. Only src/ui and
// src/ui/testing include this header; code outside the toolkit works through the ui:: API, and a
// control that has to show a Qt component does so through ui/hosted_widget.h.
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QWidget>
#include <vector>

#include "ui/control.h"
#include "ui/menu.h"
#include "ui/painter.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace ui {

namespace detail {

struct NativeAccess {
  static QWidget* Widget(const Control& control) { return control.widget_; }
  static void SetWidget(Control& control, QWidget* widget) { control.widget_ = widget; }
  static QWidget* Widget(const Window& window) { return window.widget_; }
  static Painter MakePainter(QPainter& painter) { return Painter(painter); }
  static QPainter& QtPainter(Painter& painter) { return painter.painter_; }
  static QMenu* NativeMenu(const Menu& menu) { return menu.native_; }
  static QAction* Action(const MenuItem& item) { return item.action_; }
  // What a menu belongs to on the accessibility bus: the item that opens it (a submenu) or the
  // window that opened it; nullptr when that window has no native window.
  static QObject* AccessibleParent(const Menu& menu) {
    if (menu.parent_) return menu.native_->menuAction();
    return menu.owner_ ? Widget(*menu.owner_) : nullptr;
  }
  // The native menus of the window's open menus (not their submenus).
  static std::vector<QMenu*> OpenMenus(const Window& window) {
    std::vector<QMenu*> open;
    for (const auto& menu : window.menus_) {
      if (menu && menu->native_->isVisible()) open.push_back(menu->native_);
    }
    return open;
  }
};

}  // namespace detail

// The toolkit menu of a native menu, and the native menu an item's action is shown in; nullptr
// for Qt's own menus and actions.
Menu* MenuOfNative(const QObject* native);
QMenu* MenuShowingAction(const QAction* action);

// The Qt widget of a control or window; nullptr for none.
inline QWidget* WidgetOf(const Control* control) {
  return control ? detail::NativeAccess::Widget(*control) : nullptr;
}
inline QWidget* WidgetOf(const Window* window) {
  return window ? detail::NativeAccess::Widget(*window) : nullptr;
}

}  // namespace ui

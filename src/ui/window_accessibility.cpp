// What assistive technology sees of the application and its windows: the application lists only
// the windows a user sees (no popups, no surfaces a component keeps for itself such as the web
// engine's offscreen windows); a main window is a frame and any other window a dialog; the menus a
// window opened are its children while they are open, with their items, states and actions.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/accessibility_internal.h"
#include "ui/native_internal.h"
#include "ui/window_internal.h"

namespace ui {
namespace {

QAccessibleInterface* InterfaceOf(QObject* object) {
  return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// The application: its visible top-level windows other than popups, which belong to the window
// that opened them.
class ApplicationAccessible : public QAccessibleInterface {
 public:
  bool isValid() const override { return qApp != nullptr; }
  QObject* object() const override { return qApp; }
  QWindow* window() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return nullptr; }
  QAccessibleInterface* child(int index) const override {
    const QWidgetList windows = Windows();
    return index >= 0 && index < windows.size() ? InterfaceOf(windows.at(index)) : nullptr;
  }
  int childCount() const override { return static_cast<int>(Windows().size()); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? static_cast<int>(Windows().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override {
    QAccessibleInterface* active = InterfaceOf(QApplication::activeWindow());
    if (!active) return nullptr;
    QAccessibleInterface* focused = active->focusChild();
    return focused ? focused : active;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QApplication::applicationName();
    if (t == QAccessible::Description) return QApplication::applicationVersion();
    return QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return QRect(); }
  QAccessible::Role role() const override { return QAccessible::Application; }
  QAccessible::State state() const override { return QAccessible::State(); }

 private:
  static QWidgetList Windows() {
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::Desktop) shown << w;
    }
    return shown;
  }
};

// A toolkit window: a frame when it is a main window, else a dialog; its open menus follow the
// children of its widget.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(WindowWidget* widget) : QAccessibleWidget(widget, QAccessible::Dialog) {}

  QAccessible::Role role() const override {
    return widget()->windowType() == Qt::Window ? QAccessible::Window : QAccessible::Dialog;
  }
  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(Menus().size());
  }
  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const std::vector<QMenu*> menus = Menus();
    const size_t menu = static_cast<size_t>(index - widgets);
    return menu < menus.size() ? InterfaceOf(menus[menu]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<QMenu*> menus = Menus();
    for (size_t i = 0; i < menus.size(); ++i) {
      if (child && child->object() == menus[i]) return QAccessibleWidget::childCount() + static_cast<int>(i);
    }
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  std::vector<QMenu*> Menus() const {
    Window* window = static_cast<WindowWidget*>(widget())->Owner();
    return window ? detail::NativeAccess::OpenMenus(*window) : std::vector<QMenu*>();
  }
};

// A toolkit menu: its items (separators and hidden ones included, in the order of the menu's
// actions, as the menu's own focus events count them). Its parent is the window or item that
// opened it while it is open.
class MenuAccessible : public QAccessibleWidget {
 public:
  explicit MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

  QAccessibleInterface* parent() const override {
    const Menu* menu = MenuOfNative(widget());
    if (menu && widget()->isVisible()) {
      if (QAccessibleInterface* opener = InterfaceOf(detail::NativeAccess::AccessibleParent(*menu)))
        return opener;
    }
    return QAccessibleWidget::parent();
  }
  int childCount() const override { return static_cast<int>(widget()->actions().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> actions = widget()->actions();
    return index >= 0 && index < actions.size() ? InterfaceOf(actions.at(index)) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? static_cast<int>(widget()->actions().indexOf(qobject_cast<QAction*>(child->object())))
                 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QMenu* menu = static_cast<QMenu*>(widget());
    QAction* action = menu->actionAt(menu->mapFromGlobal(QPoint(x, y)));
    return action ? InterfaceOf(action) : nullptr;
  }
};

// An item of a toolkit menu: named by its text, with its states, and one action that chooses it
// (or opens its submenu) from the event loop, so that the caller is answered at once even when the
// choice opens a modal window.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  MenuItemAccessible(QAction* action, QMenu* menu) : action_(action), menu_(menu) {}

  bool isValid() const override { return action_ && menu_; }
  QObject* object() const override { return action_; }
  QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return InterfaceOf(menu_); }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? InterfaceOf(Submenu()) : nullptr;
  }
  int childCount() const override { return Submenu() ? 1 : 0; }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && Submenu() && child->object() == Submenu() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!action_) return QString();
    if (t == QAccessible::Name) return QString(action_->text()).remove(QLatin1Char('&'));
    if (t == QAccessible::Description) return action_->toolTip();
    return QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return QRect();
    const QRect r = menu_->actionGeometry(action_);
    return r.isEmpty() ? QRect() : r.translated(menu_->mapToGlobal(QPoint(0, 0)));
  }
  QAccessible::Role role() const override {
    return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    const bool shown = action_->isVisible() && menu_->isVisible();
    s.invisible = !shown;
    s.offscreen = !shown;
    s.disabled = !action_->isEnabled();
    s.focusable = !action_->isSeparator();
    s.focused = menu_->activeAction() == action_;
    s.selectable = s.focusable;
    s.selected = s.focused;
    s.hotTracked = s.focused;
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    s.hasPopup = Submenu() != nullptr;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    if (!action_ || action_->isSeparator()) return {};
    return {Submenu() ? QAccessibleActionInterface::showMenuAction()
                      : QAccessibleActionInterface::pressAction()};
  }
  void doAction(const QString& name) override {
    if (!isValid() || !action_->isEnabled() || !actionNames().contains(name)) return;
    QTimer::singleShot(0, action_, [action = action_, menu = menu_] {
      if (!action || !menu || !action->isEnabled()) return;
      if (action->menu<QMenu*>()) {
        menu->setActiveAction(action);  // opens the submenu
      } else {
        action->trigger();
      }
    });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QMenu* Submenu() const { return action_ ? action_->menu<QMenu*>() : nullptr; }
  QPointer<QAction> action_;
  QPointer<QMenu> menu_;
};

}  // namespace

QAccessibleInterface* WindowLevelAccessible(QObject* object) {
  if (!object) return nullptr;
  if (object == qApp) return new ApplicationAccessible;
  // Only a dialog can be a toolkit window: other objects (the web engine's items among them) are
  // not handed to dynamic_cast, which needs type information those may not carry.
  if (auto* dialog = qobject_cast<QDialog*>(object)) {
    if (auto* window = dynamic_cast<WindowWidget*>(dialog)) return new WindowAccessible(window);
  }
  if (auto* menu = qobject_cast<QMenu*>(object); menu && MenuOfNative(menu)) return new MenuAccessible(menu);
  if (auto* action = qobject_cast<QAction*>(object)) {
    if (QMenu* shown_in = MenuShowingAction(action)) return new MenuItemAccessible(action, shown_in);
  }
  return nullptr;
}

}  // namespace ui

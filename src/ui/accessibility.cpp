/*
 * Serves Qt accessibility interfaces for toolkit controls. A control is found from its widget
 * through a dynamic property, which TagControlWidget sets and ControlOfWidget reads. The factory,
 * installed once by InstallAccessibility, builds a ControlAccessible for each ControlWidget and
 * leaves other widgets to Qt. ControlAccessible asks the control for its role, texts, states and
 * rows on every query, listing its child widgets first and then one ItemAccessible per painted
 * row. Actions from a screen reader are queued with RunFromEventLoop and checked again when they
 * run.
 */
#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <map>

#include "ui/accessibility_internal.h"
#include "ui/container.h"
#include "ui/control.h"
#include "ui/control_widget_internal.h"
#include "ui/native_internal.h"

namespace ui {
namespace {

// Name of the dynamic property that holds a widget's Control pointer.
constexpr char kControlProperty[] = "vovuzozoControl";

QAccessible::Role QtRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::kPane:
      return QAccessible::Pane;
    case AccessibleRole::kPushButton:
      return QAccessible::Button;
    case AccessibleRole::kCheckBox:
      return QAccessible::CheckBox;
    case AccessibleRole::kRadioButton:
      return QAccessible::RadioButton;
    case AccessibleRole::kText:
    case AccessibleRole::kPasswordText:
      return QAccessible::EditableText;
    case AccessibleRole::kLabel:
      return QAccessible::StaticText;
    case AccessibleRole::kList:
      return QAccessible::List;
    case AccessibleRole::kListItem:
      return QAccessible::ListItem;
    case AccessibleRole::kComboBox:
      return QAccessible::ComboBox;
    case AccessibleRole::kPageTab:
      return QAccessible::PageTab;
    case AccessibleRole::kMenu:
      return QAccessible::PopupMenu;
    case AccessibleRole::kMenuItem:
      return QAccessible::MenuItem;
    case AccessibleRole::kScrollBar:
      return QAccessible::ScrollBar;
    case AccessibleRole::kDialog:
      return QAccessible::Dialog;
  }
  return QAccessible::Pane;
}

// The one action a role offers; an empty string means none. actionNames and doAction both compare
// against it.
QString ActionOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::kCheckBox:
    case AccessibleRole::kRadioButton:
      return QAccessibleActionInterface::toggleAction();
    case AccessibleRole::kPushButton:
    case AccessibleRole::kPageTab:
    case AccessibleRole::kMenuItem:
    case AccessibleRole::kListItem:
      return QAccessibleActionInterface::pressAction();
    default:
      return QString();
  }
}

// Runs an accessibility action on the control of the widget once the current event has been
// handled: the caller (a screen reader over the bus) gets its answer at once, even when the action
// opens a modal window. Dropped when the widget or its control is gone by then.
void RunFromEventLoop(QObject* widget, std::function<void(Control&)> action) {
  // Passing widget as the context object is what makes Qt drop the call if the widget is destroyed
  // first.
  QTimer::singleShot(0, widget, [widget, action = std::move(action)] {
    if (Control* control = ControlOfWidget(widget)) action(*control);
  });
}

class ControlAccessible;

// One row a control paints itself. It lives as long as its control's interface, which keeps one
// per row index; a row index beyond the current count is no longer valid.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // list_ stays valid as long as this row, since ControlAccessible deletes its rows in its
  // destructor.
  ItemAccessible(ControlAccessible* list, int index) : list_(list), index_(index) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  AccessibleItem Item() const;
  ControlAccessible* list_;
  int index_;
};

// A control of the toolkit: role, name, states and default action from the control; its child
// widgets and then the rows it paints itself as children.
class ControlAccessible : public QAccessibleWidget {
 public:
  ControlAccessible(QWidget* widget, Control* control)
      : QAccessibleWidget(widget, QtRole(control->Role())), control_(control) {}
  ~ControlAccessible() override {
    // Rows are registered in Qt's interface cache, so they are deleted through it by Id.
    for (auto& [index, id] : items_) QAccessible::deleteAccessibleInterface(id);
  }

  // Reads the control from the widget's tag on every call, and gives nullptr once the interface is
  // invalid. Each override below then falls back to a plain answer.
  Control* TheControl() const { return isValid() ? ControlOfWidget(object()) : nullptr; }

  QAccessible::Role role() const override {
    Control* c = TheControl();
    return c ? QtRole(c->Role()) : QAccessible::Pane;
  }
  QString text(QAccessible::Text t) const override {
    Control* c = TheControl();
    if (!c) return QString();
    switch (t) {
      case QAccessible::Name:
        return QString::fromStdString(c->AccessibleName());
      case QAccessible::Description:
        return QString::fromStdString(c->AccessibleDescription());
      case QAccessible::Value:
        // Value passes the control's text through MarkupToPlainText, so tags are not read out.
        return QString::fromStdString(MarkupToPlainText(c->Text()));
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    Control* c = TheControl();
    if (!c) return s;
    const AccessibleRole r = c->Role();
    if (r == AccessibleRole::kCheckBox || r == AccessibleRole::kRadioButton) {
      s.checkable = true;
      s.checked = c->IsChecked();
    }
    if (r == AccessibleRole::kPushButton || r == AccessibleRole::kCheckBox ||
        r == AccessibleRole::kRadioButton || r == AccessibleRole::kPageTab || r == AccessibleRole::kList) {
      s.focusable = true;
    }
    // For a page tab or list item, IsChecked stands for the selected state.
    if (r == AccessibleRole::kPageTab || r == AccessibleRole::kListItem) {
      s.selectable = true;
      s.selected = c->IsChecked();
    }
    s.disabled = !c->IsEnabled();
    return s;
  }

  int childCount() const override {
    Control* c = TheControl();
    return QAccessibleWidget::childCount() + (c ? c->AccessibleItemCount() : 0);
  }
  QAccessibleInterface* child(int index) const override {
    // Child widgets come first, then rows. With 2 widgets and 5 rows, index 4 is row 2.
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    Control* c = TheControl();
    const int row = index - widgets;
    if (!c || row < 0 || row >= c->AccessibleItemCount()) return nullptr;
    auto it = items_.find(row);
    // Each row gets one interface, created on first request and kept in items_, so repeated
    // queries get the same interface and Id.
    if (it == items_.end()) {
      auto* item = new ItemAccessible(const_cast<ControlAccessible*>(this), row);
      it = items_.emplace(row, QAccessible::registerAccessibleInterface(item)).first;
    }
    return QAccessible::accessibleInterface(it->second);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [row, id] : items_) {
      // A cached row maps back past the child widgets, the reverse of child().
      if (QAccessible::accessibleInterface(id) == child) return QAccessibleWidget::childCount() + row;
    }
    return QAccessibleWidget::indexOfChild(child);
  }

  // The widget's own action interface, with the control's default action as its one action.
  QStringList actionNames() const override {
    Control* c = TheControl();
    const QString action = c ? ActionOf(c->Role()) : QString();
    return action.isEmpty() ? QStringList() : QStringList{action};
  }
  void doAction(const QString& name) override {
    Control* c = TheControl();
    // Enabled is checked now and again when the queued call runs, since it can change in between.
    if (!c || !c->IsEnabled() || name != ActionOf(c->Role())) return;
    RunFromEventLoop(object(), [](Control& control) {
      if (control.IsEnabled()) control.DoDefaultAction();
    });
  }

 private:
  Control* control_;
  mutable std::map<int, QAccessible::Id> items_;
};

bool ItemAccessible::isValid() const {
  Control* c = list_->TheControl();
  // A row whose index is at or beyond the current count reads as invalid, even though its
  // interface lives on.
  return c && index_ < c->AccessibleItemCount();
}

AccessibleItem ItemAccessible::Item() const {
  Control* c = list_->TheControl();
  // An invalid row yields a default item with empty text and an empty rect.
  return c && index_ < c->AccessibleItemCount() ? c->AccessibleItemAt(index_) : AccessibleItem{};
}

QWindow* ItemAccessible::window() const {
  return list_->window();
}

QAccessibleInterface* ItemAccessible::parent() const {
  return list_;
}

QString ItemAccessible::text(QAccessible::Text t) const {
  return t == QAccessible::Name || t == QAccessible::Value ? QString::fromStdString(Item().text) : QString();
}

QRect ItemAccessible::rect() const {
  const Rect r = Item().rect;
  if (r.right <= r.left || r.bottom <= r.top) return QRect();
  const QRect list = list_->rect();
  // The row's rect is relative to the control, while Qt's rects are on screen. A row at (0, 20) in
  // a list at (100, 200) is reported at (100, 220).
  return QRect(list.left() + r.left, list.top() + r.top, r.right - r.left, r.bottom - r.top);
}

QAccessible::State ItemAccessible::state() const {
  QAccessible::State s;
  const AccessibleItem item = Item();
  s.selectable = true;
  s.selected = item.selected;
  // The keyed row has the focus while its list has it, as a screen reader expects of a list.
  s.focusable = true;
  s.focused = item.keyed && list_->state().focused;
  // Only the horizontal extent decides that a row is out of view.
  s.invisible = item.rect.right <= item.rect.left;
  s.offscreen = s.invisible;
  return s;
}

void ItemAccessible::doAction(const QString& name) {
  Control* c = list_->TheControl();
  // The index is checked now and again when the queued call runs, since rows can be removed in
  // between.
  if (!c || name != QAccessibleActionInterface::pressAction() || index_ >= c->AccessibleItemCount()) return;
  RunFromEventLoop(list_->object(), [index = index_](Control& control) {
    if (index < control.AccessibleItemCount()) control.ActivateAccessibleItem(index);
  });
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (QAccessibleInterface* window_level = WindowLevelAccessible(object)) return window_level;
  Control* control = ControlOfWidget(object);
  // An untagged object or a non-widget gets nullptr, which leaves it to Qt's other interface
  // sources.
  if (!control || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // A native input widget keeps Qt's own interface (text, password text, combo box, scroll bar)
  // with the control's name (TagControlWidget).
  return dynamic_cast<ControlWidget*>(widget) ? new ControlAccessible(widget, control) : nullptr;
}

}  // namespace

void InstallAccessibility() {
  // The static local's initializer runs once, so repeated calls install the factory only a single
  // time.
  static const bool installed = (QAccessible::installFactory(Factory), true);
  (void)installed;
}

void TagControlWidget(QWidget* widget, Control* control) {
  if (!widget) return;
  // The pointer is stored untyped in a QVariant; ControlOfWidget casts it back.
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
  RefreshAccessibleName(widget);
}

void RefreshAccessibleName(QWidget* widget) {
  Control* control = ControlOfWidget(widget);
  // A ControlWidget answers its name through ControlAccessible::text, so only native widgets need
  // the name copied.
  if (control && !dynamic_cast<ControlWidget*>(widget))
    widget->setAccessibleName(QString::fromStdString(control->AccessibleName()));
}

void RefreshAccessibleNames(Control& root) {
  // Depth-first: this control first, then each child of a Container in order.
  RefreshAccessibleName(WidgetOf(&root));
  if (auto* container = dynamic_cast<Container*>(&root)) {
    for (size_t i = 0; i < container->Count(); ++i) {
      if (Control* child = container->ItemAt(i)) RefreshAccessibleNames(*child);
    }
  }
}

Control* ControlOfWidget(const QObject* object) {
  if (!object) return nullptr;
  const QVariant v = object->property(kControlProperty);
  // A widget that was never tagged has no such property and yields nullptr.
  return v.isValid() ? static_cast<Control*>(v.value<void*>()) : nullptr;
}

}  // namespace ui

#pragma once
// The bridge between the toolkit's controls and Qt's accessibility, which reaches AT-SPI on
// Linux. Installed once by the toolkit; toolkit internals only (src/ui and src/ui/testing).
class QAccessibleInterface;
class QObject;
class QWidget;

namespace ui {

class Control;

// The interface of the application, of a toolkit window's native window, or of a toolkit menu or
// menu item; nullptr for any other object (window_accessibility.cpp).
QAccessibleInterface* WindowLevelAccessible(QObject* object);
// Registers the interface factory of the toolkit's controls with Qt.
void InstallAccessibility();
// Marks the widget as the one of the control, so that the factory finds the control.
void TagControlWidget(QWidget* widget, Control* control);
// Gives a native widget (an edit, a combo box) its control's accessible name again.
void RefreshAccessibleName(QWidget* widget);
// The same for every control under the root, once a layout is whole: a name can come from the
// label beside a control, which the control does not know while the layout is being read.
void RefreshAccessibleNames(Control& root);
// The control whose widget this is, or nullptr.
Control* ControlOfWidget(const QObject* object);

}  // namespace ui

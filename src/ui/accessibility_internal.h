#pragma once
// The bridge between the toolkit's controls and Qt's accessibility, which reaches AT-SPI on
// Linux. Installed once by the toolkit; toolkit internals only (src/ui and src/ui/testing).
class QObject;
class QWidget;

namespace ui {

class Control;

// Registers the interface factory of the toolkit's controls with Qt.
void InstallAccessibility();
// Marks the widget as the one of the control, so that the factory finds the control.
void TagControlWidget(QWidget* widget, Control* control);
// Gives a native widget (an edit, a combo box) its control's accessible name again.
void RefreshAccessibleName(QWidget* widget);
// The control whose widget this is, or nullptr.
Control* ControlOfWidget(const QObject* object);

}  // namespace ui

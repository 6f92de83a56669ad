#pragma once
// What a control shows to assistive technology (screen readers) and to UI automation, which on
// Linux reach it through AT-SPI. Each control answers these through ui::Control's accessibility
// methods; src/ui/accessibility.cpp turns the answers into Qt's accessibility interfaces.
#include <string>

#include "ui/geometry.h"

namespace ui {

enum class AccessibleRole {
  kPane,  // a layout that only groups other controls
  kPushButton,
  kCheckBox,
  kRadioButton,
  kText,
  kPasswordText,
  kLabel,
  kList,
  kListItem,
  kComboBox,
  kPageTab,
  kMenu,
  kMenuItem,
  kScrollBar,
  kDialog,
};

// One row that a control paints itself (a notice of a message list, a node of the city tree).
struct AccessibleItem {
  std::string text;  // as painted, without markup
  Rect rect;         // in the control; empty when the row is scrolled out of view
  bool selected = false;
  bool keyed = false;  // the row the keyboard acts on (arrows move it, Return opens it)
};

}  // namespace ui

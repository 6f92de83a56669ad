#pragma once
// Test access to the swatches of an open palette, by row and column.
#include "mainwindow/display_settings/color_picker.h"
#include "ui/container.h"

namespace display_test {

inline ui::Control* Swatch(display_settings::CColorPicker& picker, int row, int column) {
  auto* palette = picker.Find<ui::Container>("color");
  auto* line = palette ? dynamic_cast<ui::Container*>(palette->ItemAt(static_cast<size_t>(row))) : nullptr;
  return line ? line->ItemAt(static_cast<size_t>(column) * 2) : nullptr;  // swatches and spacers
}

}  // namespace display_test

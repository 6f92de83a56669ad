#pragma once
// Rows of text columns in a list, as the resend manager and the publish history show them: one
// list item per row holding one label per column, the row's tag naming what it stands for.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class Control;
class List;
}  // namespace ui

namespace publishui {

struct TextColumn {
  std::string text;
  int width = 0;  // 0: the rest of the row
};

// Appends a row; returns it.
ui::Control* AddTextRow(ui::List& list, int64_t tag, const std::vector<TextColumn>& columns);
// The text of a column of a row made by AddTextRow (empty when there is no such column).
std::string ColumnText(const ui::Control& row, size_t column);

}  // namespace publishui

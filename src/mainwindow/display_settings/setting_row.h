#pragma once
// The one row of Setting_tbl the settings window edits: eight colours (store form) and three
// font-and-size pairs. Read and written with bound values only, so a font name with a quote or
// "--" is stored as it is.
#include <array>
#include <optional>
#include <string>

#include "mainwindow/display_settings/setting_colors.h"
#include "store/cppsqlite3.h"

namespace display {

struct SettingRow {
  std::array<int32_t, kColorSlots> colors{};  // store form, in ColorFields() order
  std::string font;
  int font_size = 0;
  std::string detail_message_font;
  int detail_message_size = 0;
  std::string detail_telephone_font;
  int detail_telephone_size = 0;
  bool operator==(const SettingRow&) const = default;
};

// The first row of the table; nothing when it has none.
std::optional<SettingRow> ReadSettingRow(CppSQLite3DB& db);

// Updates every row with the colours, then the fonts and sizes. A table without a row gets this
// one inserted, so a save is never lost.
void WriteSettingRow(CppSQLite3DB& db, const SettingRow& row);

}  // namespace display

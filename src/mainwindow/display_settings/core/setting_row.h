#pragma once
// The one row of Setting_tbl: eight colours (store form) and three font-and-size pairs, and the
// only code that reads or writes it. The settings window edits the row as stored; the main
// window's lists and the detail window ask for the values they show, with their defaults. Read
// and written with bound values only, so a font name with a quote or "--" is stored as it is.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "mainwindow/display_settings/core/setting_colors.h"
#include "store/cppsqlite3.h"

namespace display_settings {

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

// The first row of the table; nothing when it has none or cannot be read.
std::optional<SettingRow> ReadSettingRow(CppSQLite3DB& db);

// Updates every row with the colours, then the fonts and sizes. A table without a row gets this
// one inserted, so a save is never lost.
void WriteSettingRow(CppSQLite3DB& db, const SettingRow& row);

// The main window's two message lists: the font of the notice rows, the colours of a row's parts
// and the background of the area around the lists, in screen form (opaque 0xAARRGGBB).
struct ListDisplay {
  std::string font_face = "微软雅黑";
  int font_size = 28;
  uint32_t message_color = NoRowColors()[kMessageColor];
  uint32_t keyword_color = NoRowColors()[kKeywordColor];
  uint32_t telephone_color = NoRowColors()[kTelephoneColor];
  uint32_t prefix_color = NoRowColors()[kPrefixColor];
  uint32_t tail_color = NoRowColors()[kTailColor];
  uint32_t background_color = NoRowColors()[kBackColor];
  bool operator==(const ListDisplay&) const = default;
};

// The detail window: fonts, sizes and colours (24-bit, red in the high byte) of the text and the
// telephone.
struct DetailDisplay {
  std::string message_font = "宋体";
  int message_size = 20;
  uint32_t message_color = static_cast<uint32_t>(StoredColor(NoRowColors()[kDetailMessageColor]));
  std::string telephone_font = "宋体";
  int telephone_size = 20;
  uint32_t telephone_color = static_cast<uint32_t>(StoredColor(NoRowColors()[kDetailTelephoneColor]));
  bool operator==(const DetailDisplay&) const = default;
};

// The values of the first row; the defaults above when the table has no row or cannot be read.
ListDisplay ReadListDisplay(CppSQLite3DB& db);
DetailDisplay ReadDetailDisplay(CppSQLite3DB& db);

}  // namespace display_settings

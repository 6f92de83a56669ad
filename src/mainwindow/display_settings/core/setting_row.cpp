/*
 * Reads and writes the single settings row of Setting_tbl and derives from it what the main
 * window's lists and the detail window show. ReadSettingRow is the one reader here:
 * ReadListDisplay and ReadDetailDisplay call it and fall back to their structs' member defaults
 * when it yields nothing. Reading catches store exceptions, while WriteSettingRow lets them reach
 * its caller.
 */
#include "mainwindow/display_settings/core/setting_row.h"

#include "store/store_failure.h"

namespace display_settings {

namespace {

// The detail window's markup takes a colour without alpha.
uint32_t Rgb(int32_t stored) {
  // A round trip through screen form keeps only the low 24 bits: a stored -1 becomes 0xFFFFFFFF on
  // screen and 0x00FFFFFF back in store form.
  return static_cast<uint32_t>(StoredColor(ScreenColor(stored)));
}

}  // namespace

std::optional<SettingRow> ReadSettingRow(CppSQLite3DB& db) {
  try {
    // Only the first row is used, even if the table holds more than one.
    CppSQLite3Query q = db.execQuery("select * from Setting_tbl");
    if (q.eof()) return std::nullopt;
    SettingRow row;
    // Colours are read by column name in slot order, so colors[i] always belongs to
    // ColorFields()[i].
    for (size_t i = 0; i < kColorSlots; ++i) row.colors[i] = q.getIntField(ColorFields()[i].column);
    row.font = q.getStringField("font");
    row.font_size = q.getIntField("fontsize");
    row.detail_message_font = q.getStringField("detailmsgfont");
    row.detail_message_size = q.getIntField("detailmsgsize");
    row.detail_telephone_font = q.getStringField("detailtelfont");
    row.detail_telephone_size = q.getIntField("detailtelsize");
    return row;
  } catch (const CppSQLite3Exception& error) {
    // An unreadable table counts as an empty one: every reader shows its defaults.
    store::LogStoreFailure("reading the display settings", error);
    return std::nullopt;
  }
}

void WriteSettingRow(CppSQLite3DB& db, const SettingRow& row) {
  const auto& c = row.colors;
  const SqlParams colors = {c[kMessageColor],         c[kKeywordColor], c[kTelephoneColor],
                            c[kPrefixColor],          c[kTailColor],    c[kDetailMessageColor],
                            c[kDetailTelephoneColor], c[kBackColor]};
  const SqlParams fonts = {row.font,
                           row.font_size,
                           row.detail_message_font,
                           row.detail_message_size,
                           row.detail_telephone_font,
                           row.detail_telephone_size};
  // There is no where clause, so every row gets the colours, and execDML's count of changed rows
  // tells whether any row existed at all.
  const int updated = db.execDML(
      "update Setting_tbl set msgcolor=?,kwcolor=?,telcolor=?,frontcolor=?,tailcolor=?,detailmsgcolor=?,"
      "detailtelcolor=?,backcolor=?",
      colors);
  if (updated == 0) {
    SqlParams all = colors;
    // Colours come first and fonts after, the same order as the insert's column list, so the
    // fourteen placeholders line up.
    all.insert(all.end(), fonts.begin(), fonts.end());
    db.execDML(
        "insert into Setting_tbl "
        "(msgcolor,kwcolor,telcolor,frontcolor,tailcolor,detailmsgcolor,detailtelcolor,"
        "backcolor,font,fontsize,detailmsgfont,detailmsgsize,detailtelfont,detailtelsize) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        all);
    return;
  }
  // Reached only when a row existed; its fonts and sizes go in a second statement.
  db.execDML(
      "update Setting_tbl set font = ?,fontsize = ?,detailmsgfont=?,detailmsgsize=?,detailtelfont=?,"
      "detailtelsize=?",
      fonts);
}

ListDisplay ReadListDisplay(CppSQLite3DB& db) {
  const std::optional<SettingRow> row = ReadSettingRow(db);
  // With no row or an unreadable table, the caller gets the struct's member defaults, built from
  // NoRowColors.
  if (!row) return {};
  ListDisplay shown;
  shown.font_face = row->font;
  shown.font_size = row->font_size;
  shown.message_color = ScreenColor(row->colors[kMessageColor]);
  shown.keyword_color = ScreenColor(row->colors[kKeywordColor]);
  shown.telephone_color = ScreenColor(row->colors[kTelephoneColor]);
  shown.prefix_color = ScreenColor(row->colors[kPrefixColor]);
  shown.tail_color = ScreenColor(row->colors[kTailColor]);
  shown.background_color = ScreenColor(row->colors[kBackColor]);
  return shown;
}

DetailDisplay ReadDetailDisplay(CppSQLite3DB& db) {
  const std::optional<SettingRow> row = ReadSettingRow(db);
  if (!row) return {};
  DetailDisplay shown;
  shown.message_font = row->detail_message_font;
  shown.message_size = row->detail_message_size;
  // Rgb drops any high bits the stored value carries, because DetailDisplay holds 24-bit colours.
  shown.message_color = Rgb(row->colors[kDetailMessageColor]);
  shown.telephone_font = row->detail_telephone_font;
  shown.telephone_size = row->detail_telephone_size;
  shown.telephone_color = Rgb(row->colors[kDetailTelephoneColor]);
  return shown;
}

}  // namespace display_settings

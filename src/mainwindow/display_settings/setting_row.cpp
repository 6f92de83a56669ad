/*
 * Reads and writes the single row of Setting_tbl for the settings window. ReadSettingRow catches
 * nothing, so a store exception from the query reaches its caller. WriteSettingRow updates the
 * colours of every row, inserts the whole row when none changed, and otherwise updates the fonts
 * in a second statement.
 */
#include "mainwindow/display_settings/setting_row.h"

namespace display {

std::optional<SettingRow> ReadSettingRow(CppSQLite3DB& db) {
  CppSQLite3Query q = db.execQuery("select * from Setting_tbl");
  // An empty table yields nothing; only the first row is read.
  if (q.eof()) return std::nullopt;
  SettingRow row;
  for (size_t i = 0; i < kColorSlots; ++i) row.colors[i] = q.getIntField(ColorFields()[i].column);
  row.font = q.getStringField("font");
  row.font_size = q.getIntField("fontsize");
  row.detail_message_font = q.getStringField("detailmsgfont");
  row.detail_message_size = q.getIntField("detailmsgsize");
  row.detail_telephone_font = q.getStringField("detailtelfont");
  row.detail_telephone_size = q.getIntField("detailtelsize");
  return row;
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
  // There is no where clause, so every row is updated, and the returned count of changed rows
  // decides between the insert and the font update.
  const int updated = db.execDML(
      "update Setting_tbl set msgcolor=?,kwcolor=?,telcolor=?,frontcolor=?,tailcolor=?,detailmsgcolor=?,"
      "detailtelcolor=?,backcolor=?",
      colors);
  if (updated == 0) {
    SqlParams all = colors;
    // Fonts follow colours, matching the insert's column order for the fourteen placeholders.
    all.insert(all.end(), fonts.begin(), fonts.end());
    db.execDML(
        "insert into Setting_tbl "
        "(msgcolor,kwcolor,telcolor,frontcolor,tailcolor,detailmsgcolor,detailtelcolor,"
        "backcolor,font,fontsize,detailmsgfont,detailmsgsize,detailtelfont,detailtelsize) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        all);
    return;
  }
  db.execDML(
      "update Setting_tbl set font = ?,fontsize = ?,detailmsgfont=?,detailmsgsize=?,detailtelfont=?,"
      "detailtelsize=?",
      fonts);
}

}  // namespace display

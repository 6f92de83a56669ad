#include "mainwindow/main_frame/display_preferences.h"

#include "keywords/highlight_keywords.h"
#include "mainwindow/display_settings/setting_colors.h"

namespace mainframe {
namespace {

// Stored colours are 24-bit (red in the high byte); the lists take opaque 0xAARRGGBB values.
uint32_t Opaque(int stored) {
  return display::ScreenColor(stored);
}

}  // namespace

DisplayPreferences ReadDisplayPreferences(CppSQLite3DB& db) {
  DisplayPreferences prefs;
  try {
    CppSQLite3Query q = db.execQuery("select * from Setting_tbl");
    if (q.eof()) return prefs;
    DisplayPreferences row;
    row.message_color = Opaque(q.getIntField("msgcolor"));
    row.keyword_color = Opaque(q.getIntField("kwcolor"));
    row.telephone_color = Opaque(q.getIntField("telcolor"));
    row.prefix_color = Opaque(q.getIntField("frontcolor"));
    row.tail_color = Opaque(q.getIntField("tailcolor"));
    row.background_color = Opaque(q.getIntField("backcolor"));
    row.font_face = q.getStringField("font");
    row.font_size = q.getIntField("fontsize");
    prefs = row;
  } catch (const CppSQLite3Exception&) {
    // An unreadable table leaves the defaults.
  }
  return prefs;
}

uint32_t RightPanelBackground(uint32_t current, uint32_t preferred_background) {
  return (current & 0xFF000000u) | (preferred_background & 0x00FFFFFFu);
}

std::vector<std::string> ReadHighlightKeywords(CppSQLite3DB& db) {
  return keywords::HighlightKeywords(db);
}

}  // namespace mainframe

/*
 * Reads the detail window's fonts, sizes and colours from the store and turns a font, size, colour
 * and text into markup. It also decides whether the reader may delete a notice, and rewrites a
 * shared list record as deleted.
 */
#include "mainwindow/notice_detail/detail_rules.h"

#include <cstdio>

#include "mainwindow/feed/message_element.h"

namespace notice_detail {

DetailDisplaySettings ReadDetailDisplaySettings(CppSQLite3DB& db) {
  DetailDisplaySettings settings;
  try {
    CppSQLite3Query q = db.execQuery("select * from Setting_tbl");
    // An empty table returns the defaults untouched.
    if (q.eof()) return settings;
    // The fields go into a separate object that is copied only after every read succeeds, so an
    // exception partway through leaves all the defaults rather than a mix.
    DetailDisplaySettings row;
    // The mask keeps the low 24 bits; a stored -1, for example, reads as 0xFFFFFF.
    row.message_color = static_cast<uint32_t>(q.getIntField("detailmsgcolor")) & 0xFFFFFFu;
    row.telephone_color = static_cast<uint32_t>(q.getIntField("detailtelcolor")) & 0xFFFFFFu;
    row.message_font = q.getStringField("detailmsgfont");
    row.message_size = q.getIntField("detailmsgsize");
    row.telephone_font = q.getStringField("detailtelfont");
    row.telephone_size = q.getIntField("detailtelsize");
    settings = row;
  } catch (const CppSQLite3Exception&) {
    // An unreadable table leaves the defaults.
  }
  return settings;
}

std::string DetailMarkup(const std::string& font, int size, uint32_t color, const std::string& text) {
  char colour[8];
  // Six hex digits plus the terminator fit the eight bytes once the value is masked; 255 gives
  // "0000FF".
  std::snprintf(colour, sizeof colour, "%06X", color & 0xFFFFFFu);
  return "{f " + font + " " + std::to_string(size) + " bold}{c #" + colour + "}" + text + "{/c}{/f}";
}

bool CanDeleteNotice(int32_t reader_id, int32_t publisher_id, int32_t global_id, const std::string& state) {
  // A global id of 0 blocks deletion even for the publisher.
  return reader_id == publisher_id && global_id != 0 && state != kDeletedState;
}

void MarkNoticeDeleted(feed::CMessageElementUI& record) {
  record.State = kDeletedState;
  record.Message = kDeletedMessage;
  record.Phone.clear();
}

}  // namespace notice_detail

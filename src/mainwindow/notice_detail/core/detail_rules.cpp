/*
 * Builds the bold, coloured markup of the detail window's labels, decides whether the delete
 * button is enabled, and rewrites a shared record as deleted.
 */
#include "mainwindow/notice_detail/core/detail_rules.h"

#include <cstdio>

#include "mainwindow/feed/message_element.h"
#include "text/markup_escape.h"

namespace notice_detail {

std::string DetailMarkup(const std::string& font, int size, uint32_t color, const std::string& markup) {
  char colour[8];
  // Eight bytes hold six hex digits plus the terminator. Masking drops the alpha byte, so
  // 0xFF336699 gives "336699".
  std::snprintf(colour, sizeof colour, "%06X", color & 0xFFFFFFu);
  return "{f " + text::FontFaceArgument(font) + " " + std::to_string(size) + " bold}{c #" + colour + "}" +
         markup + "{/c}{/f}";
}

bool CanDeleteNotice(int32_t reader_id, int32_t publisher_id, int32_t global_id, const std::string& state) {
  return reader_id == publisher_id && global_id != 0 && state != kDeletedState;
}

void MarkNoticeDeleted(feed::CMessageElementUI& record) {
  record.State = kDeletedState;
  record.Message = kDeletedMessage;
  record.Phone.clear();
}

}  // namespace notice_detail

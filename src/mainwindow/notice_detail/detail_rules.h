#pragma once
// The rules of the notice detail window, without Qt: its display settings, the markup of the text
// and the telephone, whether the reader may delete the notice, and what a deletion does to the
// record the list shares with the window.
#include <cstdint>
#include <string>

#include "store/cppsqlite3.h"

namespace feed {
class CMessageElementUI;
}

namespace notice_detail {

inline constexpr char kDeletedState[] = "已删除";
inline constexpr char kDeletedMessage[] = "此信息已删除";
// The fixed height of the telephone label once a fetched telephone shows.
inline constexpr int kFetchedTelephoneHeight = 85;

// Fonts, sizes and colours (24-bit, red in the high byte) of the text and the telephone.
struct DetailDisplaySettings {
  std::string message_font = "宋体";
  int message_size = 20;
  uint32_t message_color = 255;
  std::string telephone_font = "宋体";
  int telephone_size = 20;
  uint32_t telephone_color = 0xFF0000;
  bool operator==(const DetailDisplaySettings&) const = default;
};

// The first row of Setting_tbl; the defaults without a row or when it cannot be read.
DetailDisplaySettings ReadDetailDisplaySettings(CppSQLite3DB& db);

// "{f <font> <size> bold}{c #RRGGBB}<text>{/c}{/f}".
std::string DetailMarkup(const std::string& font, int size, uint32_t color, const std::string& text);

// The delete button is enabled only for the reader's own notice that can be deleted (a global id)
// and is not deleted already.
bool CanDeleteNotice(int32_t reader_id, int32_t publisher_id, int32_t global_id, const std::string& state);

// A deleted notice: state "已删除", text "此信息已删除", no telephone.
void MarkNoticeDeleted(feed::CMessageElementUI& record);

}  // namespace notice_detail

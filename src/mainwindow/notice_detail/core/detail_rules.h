#pragma once
// The rules of the notice detail window, without Qt: the markup of the text and the telephone,
// whether the reader may delete the notice, and what a deletion does to the record the list shares
// with the window.
#include <cstdint>
#include <string>

namespace feed {
class CMessageElementUI;
}

namespace notice_detail {

inline constexpr char kDeletedState[] = "已删除";
inline constexpr char kDeletedMessage[] = "此信息已删除";
// The fixed height of the telephone label once a fetched telephone shows.
inline constexpr int kFetchedTelephoneHeight = 85;

// "{f <font> <size> bold}{c #RRGGBB}<markup>{/c}{/f}". Text from outside comes in escaped
// (text::EscapeMarkup) or as a composed row.
std::string DetailMarkup(const std::string& font, int size, uint32_t color, const std::string& markup);

// The delete button is enabled only for the reader's own notice that can be deleted (a global id)
// and is not deleted already.
bool CanDeleteNotice(int32_t reader_id, int32_t publisher_id, int32_t global_id, const std::string& state);

// A deleted notice: state "已删除", text "此信息已删除", no telephone.
void MarkNoticeDeleted(feed::CMessageElementUI& record);

}  // namespace notice_detail

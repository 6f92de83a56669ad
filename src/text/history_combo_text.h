#pragma once
// The last item of every history drop-down (saved accounts at login, searched keywords): one text,
// so that choosing it is recognised the same way wherever the list was filled.

namespace text {

inline constexpr char kClearHistoryItem[] = "清除历史记录...";

}  // namespace text

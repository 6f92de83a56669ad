#pragma once
// The keyword history behind every keyword combo box (keyword_tbl): one row per distinct text, the
// highest id the newest. Shared by all keyword combos of all windows. These run from window
// events and never throw: a store that fails leaves the combo with only kClearHistoryItem and the
// history unchanged.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/cppsqlite3.h"
#include "text/history_combo_text.h"

namespace search_core {

using text::kClearHistoryItem;

// The combo's items top to bottom: the keywords newest first, then kClearHistoryItem.
std::vector<std::string> KeywordComboItems(CppSQLite3DB& db);

// Moves a submitted keyword field, as typed, to the top of the history; an empty field is not kept.
void RecordKeyword(CppSQLite3DB& db, std::string_view typed);

void ClearKeywordHistory(CppSQLite3DB& db);

// "itemselect" of a keyword combo: the text to copy into the paired edit, or nullopt when the item
// was kClearHistoryItem and the history has been cleared (the combo then holds only that item).
std::optional<std::string> KeywordComboSelect(CppSQLite3DB& db, std::string_view item);

}  // namespace search_core

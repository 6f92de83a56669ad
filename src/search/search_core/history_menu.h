#pragma once
// The two lists built from the search history: the history menu (button `researchbtn` and the
// submenu `menu_historysearch`) and the quick-search drop-down (`keywordcmb`).
#include <string>
#include <string_view>
#include <vector>

#include "search/search_core/history_store.h"
#include "search/search_core/scope_check.h"
#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

inline constexpr char kHistoryItemName[] = "menu_research_item";
inline constexpr char kMenuSeparatorName[] = "menu_sep";
inline constexpr char kMenuSeparatorText[] = "-";
inline constexpr char kClearHistoryMenuText[] = "清空历史记录";
// Tag of the clearing item; history rows have ids from 1.
inline constexpr int kClearHistoryTag = 0;
inline constexpr std::size_t kHistoryMenuRows = 10;

struct HistoryMenuItem {
  std::string name;
  int tag = 0;
  std::string text;

  bool operator==(const HistoryMenuItem&) const = default;
};

// "[" + short(city) + "] " + short(key1), then "," + short(key2) when key2 is not empty.
std::string HistoryMenuText(const HistoryRow& row);

// At most 10 history rows newest first (tag = row id), a separator and "清空历史记录" (tag 0).
// A store that cannot be read gives no rows, the last two items still.
std::vector<HistoryMenuItem> HistoryMenuItems(CppSQLite3DB& db);

// A click on an item of the history menu: tag 0 clears the history, another tag runs that row.
SearchOutcome HistoryMenuChosen(CppSQLite3DB& db, int tag, const SearchScope& scope);

// The quick-search drop-down top to bottom: each row's key1 with "|" shown as " ", newest first,
// empty ones left out, then "清除历史记录...". A store that cannot be read gives only that item.
std::vector<std::string> QuickSearchDropDownItems(CppSQLite3DB& db);

// "itemselect" of the drop-down: the text for the search bar, or nullopt when the item was
// "清除历史记录..." and the history has been cleared.
std::optional<std::string> QuickSearchDropDownSelect(CppSQLite3DB& db, std::string_view item);

}  // namespace search_core

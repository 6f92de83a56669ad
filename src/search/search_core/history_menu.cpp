/*
 * Builds the history menu and the quick-search drop-down from the search history, and handles
 * picks from them. Each list ends with a clearing entry added after its try block, so that entry
 * appears even when reading fails. Choosing it calls ClearHistory, logging any store error. Any
 * other pick runs the history row by id or returns the text for the search bar.
 */
#include "search/search_core/history_menu.h"

#include "search/search_core/keyword_history.h"
#include "search/search_core/search_entry_points.h"
#include "search/search_core/short_text.h"
#include "store/store_failure.h"
#include "text/split.h"

namespace search_core {

std::string HistoryMenuText(const HistoryRow& row) {
  std::string text = "[" + ShortText(row.city) + "] " + ShortText(row.key1);
  if (!row.key2.empty()) text += "," + ShortText(row.key2);
  return text;
}

std::vector<HistoryMenuItem> HistoryMenuItems(CppSQLite3DB& db) {
  std::vector<HistoryMenuItem> items;
  try {
    for (const HistoryRow& row : ReadHistoryNewestFirst(db, kHistoryMenuRows)) {
      items.push_back({kHistoryItemName, row.id, HistoryMenuText(row)});
    }
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading the search history", error);
    // Rows added before a failure part-way through reading are dropped, so the menu never shows a
    // partial history.
    items.clear();
  }
  items.push_back({kMenuSeparatorName, 0, kMenuSeparatorText});
  items.push_back({kHistoryItemName, kClearHistoryTag, kClearHistoryMenuText});
  return items;
}

SearchOutcome HistoryMenuChosen(CppSQLite3DB& db, int tag, const SearchScope& scope) {
  // Any tag other than 0 is taken as a history row id.
  if (tag != kClearHistoryTag) return RunHistoryItem(db, tag, scope);
  try {
    ClearHistory(db);
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("clearing the search history", error);
  }
  return SearchOutcome::Nothing();
}

std::vector<std::string> QuickSearchDropDownItems(CppSQLite3DB& db) {
  std::vector<std::string> items;
  try {
    for (const HistoryRow& row : ReadHistoryOldestFirst(db)) {
      std::string shown = text::ReplaceAll(row.key1, "|", " ");
      // Inserting at the front reverses the oldest-first rows, so the newest ends on top; e.g.
      // rows "a|b" then "c" give "c", "a b".
      if (!shown.empty()) items.insert(items.begin(), std::move(shown));
    }
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading the quick search history", error);
    items.clear();
  }
  items.push_back(kClearHistoryItem);
  return items;
}

std::optional<std::string> QuickSearchDropDownSelect(CppSQLite3DB& db, std::string_view item) {
  if (item != kClearHistoryItem) return std::string(item);
  try {
    ClearHistory(db);
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("clearing the search history", error);
  }
  return std::nullopt;
}

}  // namespace search_core

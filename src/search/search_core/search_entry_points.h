#pragma once
// The places a search starts from besides the quick-search bar. Each one checks the scope where
// it must, writes the search history the way that entry point does, and tells its window what to
// send or show. A history write that fails is skipped: the search itself still goes out.
#include "search/search_core/scope_check.h"
#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

// A row of the search history menu, by id: searched with a scope check, then moved to the newest
// position (also when refused). An id without a row does nothing.
SearchOutcome RunHistoryItem(CppSQLite3DB& db, int id, const SearchScope& scope);

// A customised search of the menu (CustomSearch_tbl row by id), and the first my-search row:
// searched with a scope check, then recorded in the history (also when refused).
SearchOutcome RunCustomSearchItem(CppSQLite3DB& db, int id, const SearchScope& scope);
SearchOutcome RunMySearch(CppSQLite3DB& db, const SearchScope& scope);

// The customised search editor: scope check first; only an allowed search is recorded.
SearchOutcome RunEditorSearch(CppSQLite3DB& db, const SearchRequest& request, const SearchScope& scope);

// The advanced window's searches. The history is written first (type 0, with KeyWord2), then the
// scope is checked unless the form searches from the watched city.
enum class ScopeRule { kChecked, kUnchecked };
SearchOutcome RunAdvancedSearch(CppSQLite3DB& db, const SearchRequest& request, const SearchScope& scope,
                                ScopeRule rule);

}  // namespace search_core

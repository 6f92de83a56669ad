#pragma once
// The search history in History_tbl: one row per distinct (type, city, key1, key2), the highest id
// the newest. A repeated search deletes its equal row and inserts it again, so it moves to the top.
// Every value is bound; failures throw CppSQLite3Exception.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

struct HistoryRow {
  int id = 0;
  int32_t type = kAllNotices;
  std::string city;
  std::string key1;
  std::string key2;

  SearchRequest AsRequest() const { return {city, key1, key2, type}; }
  bool operator==(const HistoryRow&) const = default;
};

// Quick search and the keyword-list search: a type-0 row without key2.
void RecordQuickSearch(CppSQLite3DB& db, std::string_view cities, std::string_view key_word1);

// The advanced window: a type-0 row with the request's cities, KeyWord1 and KeyWord2.
void RecordAdvancedSearch(CppSQLite3DB& db, const SearchRequest& request);

// A saved search run from a menu or the customised search editor: the equal row of the request's
// type is deleted, then the request is inserted — always when insert_always, otherwise only when
// it has a city or a keyword.
void RecordSavedSearch(CppSQLite3DB& db, const SearchRequest& request, bool insert_always);

// A history row run from the history menu: deleted by id, then inserted again as the newest when
// it has a city or a keyword.
void MoveHistoryRowToNewest(CppSQLite3DB& db, const HistoryRow& row);

// Rows newest first, at most `limit` of them.
std::vector<HistoryRow> ReadHistoryNewestFirst(CppSQLite3DB& db, std::size_t limit);
// Every row, oldest first.
std::vector<HistoryRow> ReadHistoryOldestFirst(CppSQLite3DB& db);
std::optional<HistoryRow> ReadHistoryRow(CppSQLite3DB& db, int id);

void ClearHistory(CppSQLite3DB& db);

}  // namespace search_core

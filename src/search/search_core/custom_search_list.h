#pragma once
// The customised searches (CustomSearch_tbl) as the manager and the main window's menu show and
// order them: newest first, each described by its shortened cities and keywords. Failures throw
// CppSQLite3Exception.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

// The manager keeps at most this many customised searches.
inline constexpr std::size_t kMaxCustomSearches = 5;
inline constexpr char kTooManyCustomSearches[] = "最多允许定制5条搜索";

struct CustomSearchRow {
  int id = 0;
  SearchRequest request;
  bool operator==(const CustomSearchRow&) const = default;
};

// "在[cities]中搜索[key1]+[key2]", each part shortened, key1 with "," and ";" shown as "|" and key2
// with them shown as "+".
std::string CustomSearchDescription(const SearchRequest& request);

// "select * from CustomSearch_tbl order by id desc".
std::vector<CustomSearchRow> ReadCustomSearchesNewestFirst(CppSQLite3DB& db);

// The refusal of one more customised search when the list already holds `shown` rows.
std::optional<UserMessage> CustomSearchLimit(std::size_t shown);

void DeleteCustomSearch(CppSQLite3DB& db, int id);

// Moving a row up or down: the two rows exchange their searches and keep their ids, so the list
// order (by id) shows them exchanged. An id without a row leaves both as they are.
void ExchangeCustomSearches(CppSQLite3DB& db, int id_a, int id_b);

}  // namespace search_core

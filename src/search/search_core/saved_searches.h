#pragma once
// Reading the saved searches that the main window's menus run: a customised search
// (CustomSearch_tbl) by id, and the first my-search row (MySearch_tbl). Failures throw
// CppSQLite3Exception.
#include <optional>

#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

std::optional<SearchRequest> ReadCustomSearch(CppSQLite3DB& db, int id);
std::optional<SearchRequest> ReadFirstMySearch(CppSQLite3DB& db);

}  // namespace search_core

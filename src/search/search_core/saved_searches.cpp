/*
 * Reads one saved search from CustomSearch_tbl or MySearch_tbl into a SearchRequest; FirstRow
 * takes the first result row or nothing, and store errors pass to the caller.
 */
#include "search/search_core/saved_searches.h"

namespace search_core {
namespace {

// Takes the query by value so it can finalize it here; only the first row is read.
std::optional<SearchRequest> FirstRow(CppSQLite3Query q) {
  std::optional<SearchRequest> request;
  if (!q.eof()) {
    request = SearchRequest{q.getStringField("city"), q.getStringField("key1"), q.getStringField("key2"),
                            q.getIntField("type")};
  }
  q.finalize();
  return request;
}

}  // namespace

std::optional<SearchRequest> ReadCustomSearch(CppSQLite3DB& db, int id) {
  return FirstRow(db.execQuery("select * from CustomSearch_tbl where id=?", {id}));
}

std::optional<SearchRequest> ReadFirstMySearch(CppSQLite3DB& db) {
  // The query has no order clause, so which row comes first is left to the database.
  return FirstRow(db.execQuery("select * from MySearch_tbl"));
}

}  // namespace search_core

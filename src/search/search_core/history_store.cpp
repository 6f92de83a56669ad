/*
 * Keeps History_tbl as an ordered search history. Each Record function deletes the row equal to
 * the new search and then inserts it again, so the new row gets the newest id. Quick and advanced
 * searches write type-0 rows, while saved searches keep the request's own msg_type. The readers
 * share ReadRows, which steps a query into HistoryRow values and finalizes it, and ReadHistoryRow
 * fetches one row by id. Database errors are not caught here and pass to the caller.
 */
#include "search/search_core/history_store.h"

namespace search_core {
namespace {

// Reads the query's current row by column name, so the query must not be at eof.
HistoryRow RowAt(const CppSQLite3Query& q) {
  return {q.getIntField("id"), q.getIntField("type"), q.getStringField("city"), q.getStringField("key1"),
          q.getStringField("key2")};
}

std::vector<HistoryRow> ReadRows(CppSQLite3DB& db, std::string_view sql, std::size_t limit) {
  std::vector<HistoryRow> rows;
  CppSQLite3Query q = db.execQuery(sql);
  // Stops at limit rows even when more remain; the query is still finalized after the loop.
  for (; !q.eof() && rows.size() < limit; q.nextRow()) rows.push_back(RowAt(q));
  q.finalize();
  return rows;
}

// The column order in the SQL differs from the struct's order, so the values are listed to match
// the placeholders: cities, key1, key2, then msg_type.
void InsertSavedRow(CppSQLite3DB& db, const SearchRequest& request) {
  db.execDML("insert into History_tbl (city,key1,key2,type) values (?,?,?,?)",
             {request.cities, request.key_word1, request.key_word2, request.msg_type});
}

}  // namespace

void RecordQuickSearch(CppSQLite3DB& db, std::string_view cities, std::string_view key_word1) {
  // The delete must run before the insert, so a repeated search leaves a single row, now holding
  // the highest id. key2 is fixed to '' in both statements.
  db.execDML("delete from History_tbl where type=0 and city=? and key1=? and key2=''", {cities, key_word1});
  db.execDML("insert into History_tbl (type,city,key1,key2) values (0,?,?,'')", {cities, key_word1});
}

void RecordAdvancedSearch(CppSQLite3DB& db, const SearchRequest& request) {
  // One parameter list is shared by the delete and the insert, so both match the same (city, key1,
  // key2).
  const SqlParams values{request.cities, request.key_word1, request.key_word2};
  db.execDML("delete from History_tbl where type=0 and city=? and key1=? and key2=?", values);
  db.execDML("insert into History_tbl (type,city,key1,key2) values (0,?,?,?)", values);
}

void RecordSavedSearch(CppSQLite3DB& db, const SearchRequest& request, bool insert_always) {
  db.execDML("delete from History_tbl where type=? and city=? and key1=? and key2=?",
             {request.msg_type, request.cities, request.key_word1, request.key_word2});
  // With insert_always false, an empty request still deletes its equal row but is not inserted
  // again.
  if (insert_always || request.HasCityOrKeyword()) InsertSavedRow(db, request);
}

void MoveHistoryRowToNewest(CppSQLite3DB& db, const HistoryRow& row) {
  // The id picks the exact row to remove. The re-insert gets a new id, so any id the menu holds
  // for this row no longer matches.
  db.execDML("delete from History_tbl where id=?", {row.id});
  // A row with no city and no keywords is not worth keeping once it has been run.
  if (row.AsRequest().HasCityOrKeyword()) InsertSavedRow(db, row.AsRequest());
}

std::vector<HistoryRow> ReadHistoryNewestFirst(CppSQLite3DB& db, std::size_t limit) {
  return ReadRows(db, "select * from History_tbl order by id desc", limit);
}

std::vector<HistoryRow> ReadHistoryOldestFirst(CppSQLite3DB& db) {
  // static_cast<std::size_t>(-1) is the largest size_t, so the limit never stops the read.
  return ReadRows(db, "select * from History_tbl order by id", static_cast<std::size_t>(-1));
}

std::optional<HistoryRow> ReadHistoryRow(CppSQLite3DB& db, int id) {
  // An id with no row leaves the optional empty.
  CppSQLite3Query q = db.execQuery("select * from History_tbl where id=?", {id});
  std::optional<HistoryRow> row;
  if (!q.eof()) row = RowAt(q);
  q.finalize();
  return row;
}

void ClearHistory(CppSQLite3DB& db) {
  db.execDML("delete from History_tbl");
}

}  // namespace search_core

/*
 * Keeps keyword_tbl and turns it into combo box items. Each function catches and logs store
 * errors, so window events go on when the store fails.
 */
#include "search/search_core/keyword_history.h"

#include "store/store_failure.h"

namespace search_core {

std::vector<std::string> KeywordComboItems(CppSQLite3DB& db) {
  std::vector<std::string> items;
  try {
    CppSQLite3Query q = db.execQuery("select * from keyword_tbl order by id");
    // Rows come oldest first by id. Inserting each one at the front reverses them, so the newest
    // keyword ends up on top.
    for (; !q.eof(); q.nextRow()) items.insert(items.begin(), q.getStringField("key"));
    q.finalize();
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading the keyword history", error);
    // Drops any rows read before the failure, so a failed read shows only the clear item.
    items.clear();
  }
  items.push_back(kClearHistoryItem);
  return items;
}

void RecordKeyword(CppSQLite3DB& db, std::string_view typed) {
  if (typed.empty()) return;
  try {
    // Deleting before inserting keeps one row per text and gives it the newest id.
    db.execDML("delete from keyword_tbl where key=?", {typed});
    db.execDML("insert into keyword_tbl (key) values (?)", {typed});
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("recording a keyword", error);
  }
}

void ClearKeywordHistory(CppSQLite3DB& db) {
  try {
    db.execDML("delete from keyword_tbl");
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("clearing the keyword history", error);
  }
}

std::optional<std::string> KeywordComboSelect(CppSQLite3DB& db, std::string_view item) {
  // Any other item, including an empty one, is returned as the text to copy.
  if (item != kClearHistoryItem) return std::string(item);
  ClearKeywordHistory(db);
  return std::nullopt;
}

}  // namespace search_core

/*
 * Keeps the tab history in SQLite through bound queries. Remembering a tab looks up its appid,
 * drops earlier rows with that title and inserts a new one. Reading returns every row newest
 * first, or one row by id.
 */
#include "mainwindow/web_tabs/core/tab_history.h"

#include "store/cppsqlite3.h"

namespace web_tabs {
namespace {

TabHistoryRow RowOf(const CppSQLite3Query& q) {
  // Columns are read by name, so each query's select must yield id, appid, text and url.
  return TabHistoryRow{q.getInt64Field("id"), q.getIntField("appid"), q.getStringField("text"),
                       q.getStringField("url")};
}

}  // namespace

int32_t AppIdOfTitle(CppSQLite3DB& db, const std::string& title) {
  CppSQLite3Query q = db.execQuery("select * from MyApp_tbl where text = ?", {title});
  // When no web application matches, the result is 0, which is then stored as the tab's appid.
  return q.eof() ? 0 : q.getIntField("appid");
}

void RememberOpenedTab(CppSQLite3DB& db, const std::string& title, const std::string& address) {
  const int32_t appid = AppIdOfTitle(db, title);
  // Deleting first keeps one row per title, and the row inserted next is the newest.
  db.execDML("delete from TabHistory_tbl where text=?", {title});
  db.execDML("insert into TabHistory_tbl (appid,text,url) values (?,?,?)", {appid, title, address});
}

std::vector<TabHistoryRow> TabHistoryRows(CppSQLite3DB& db) {
  std::vector<TabHistoryRow> rows;
  for (CppSQLite3Query q = db.execQuery("select * from TabHistory_tbl order by id desc"); !q.eof();
       q.nextRow()) {
    rows.push_back(RowOf(q));
  }
  return rows;
}

std::optional<TabHistoryRow> TabHistoryRowById(CppSQLite3DB& db, int64_t id) {
  CppSQLite3Query q = db.execQuery("select * from TabHistory_tbl where id=?", {id});
  if (q.eof()) return std::nullopt;
  return RowOf(q);
}

void ClearTabHistory(CppSQLite3DB& db) {
  db.execDML("delete from TabHistory_tbl");
}

}  // namespace web_tabs

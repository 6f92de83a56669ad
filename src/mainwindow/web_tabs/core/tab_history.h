#pragma once
// The tab history: every opened web tab is remembered by title in TabHistory_tbl, the highest id
// the newest, one row per title; the main window offers it as a menu. The appid of a title comes
// from the known web applications (MyApp_tbl). Every value is bound, never written into the SQL.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CppSQLite3DB;

namespace web_tabs {

struct TabHistoryRow {
  int64_t id = 0;
  int32_t appid = 0;
  std::string text;  // the tab's title
  std::string url;   // the address as given, placeholders not replaced
  bool operator==(const TabHistoryRow&) const = default;
};

// The appid of the first web application with this title, or 0. Throws CppSQLite3Exception.
int32_t AppIdOfTitle(CppSQLite3DB& db, const std::string& title);

// Makes the tab the newest entry: its earlier rows of the same title go. Throws
// CppSQLite3Exception.
void RememberOpenedTab(CppSQLite3DB& db, const std::string& title, const std::string& address);

// Newest first. Throws CppSQLite3Exception.
std::vector<TabHistoryRow> TabHistoryRows(CppSQLite3DB& db);
std::optional<TabHistoryRow> TabHistoryRowById(CppSQLite3DB& db, int64_t id);

// Empties the history. Throws CppSQLite3Exception.
void ClearTabHistory(CppSQLite3DB& db);

}  // namespace web_tabs

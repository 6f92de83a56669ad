/*
 * Reads and writes the ShowSearchPanel row of Setting2_tbl and, at start-up, turns the newest
 * history row into the search to restore. Every store error is caught and logged.
 */
#include "search/search_core/search_panel_setting.h"

#include "search/search_core/history_store.h"
#include "store/store_failure.h"

namespace search_core {
namespace {

constexpr char kShowSearchPanel[] = "ShowSearchPanel";

bool SearchPanelWasShown(CppSQLite3DB& db) {
  CppSQLite3Query q = db.execQuery("select * from Setting2_tbl where setname=?", {kShowSearchPanel});
  // A missing row, or any value other than "true", counts as not shown.
  const bool shown = !q.eof() && q.getStringField("setvalue") == "true";
  q.finalize();
  return shown;
}

}  // namespace

void SetShowSearchPanel(CppSQLite3DB& db, bool shown) {
  try {
    // This is only an update: when no ShowSearchPanel row exists, nothing is written and the
    // setting reads as not shown.
    db.execDML("update Setting2_tbl set setvalue=? where setname=?",
               {shown ? "true" : "false", kShowSearchPanel});
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("saving the search panel setting", error);
  }
}

std::optional<SearchRequest> StartupRestoreRequest(CppSQLite3DB& db) {
  try {
    if (!SearchPanelWasShown(db)) return std::nullopt;
    // A limit of 1 reads just the newest row.
    const std::vector<HistoryRow> newest = ReadHistoryNewestFirst(db, 1);
    if (newest.empty()) return std::nullopt;
    return newest.front().AsRequest();
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading the last search", error);
    return std::nullopt;
  }
}

}  // namespace search_core

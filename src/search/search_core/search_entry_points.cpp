/*
 * Each entry point combines a store read, the scope check (Checked) and a history write, in the
 * order that entry point needs. WriteHistory and ReadOrNothing catch and log CppSQLite3Exception,
 * so a failed read ends in Nothing and a failed write leaves the outcome unchanged. Every entry
 * point here except RunAdvancedSearch decides the outcome before writing the history;
 * RunAdvancedSearch writes first.
 */
#include "search/search_core/search_entry_points.h"

#include <optional>

#include "search/search_core/history_store.h"
#include "search/search_core/saved_searches.h"
#include "store/store_failure.h"

namespace search_core {
namespace {

// The history is a convenience: a store that cannot be written must not stop a search.
template <typename Write>
void WriteHistory(Write write) {
  try {
    write();
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("recording a search", error);
  }
}

// The return type is the read's own, which must be an optional so that the nullopt in the catch
// converts to it.
template <typename Read>
auto ReadOrNothing(Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading a stored search", error);
    return std::nullopt;
  }
}

// An allowed request is sent as given; a refused one becomes the refusal message.
SearchOutcome Checked(const SearchRequest& request, const SearchScope& scope) {
  if (auto refusal = ScopeRefusal(scope, request.cities)) return SearchOutcome::Show(std::move(*refusal));
  return SearchOutcome::Send(request);
}

SearchOutcome RunSavedSearch(CppSQLite3DB& db, const std::optional<SearchRequest>& request,
                             const SearchScope& scope) {
  if (!request) return SearchOutcome::Nothing();
  SearchOutcome outcome = Checked(*request, scope);
  // Written whether the search was refused or not; insert_always false keeps an empty saved search
  // out of the history.
  WriteHistory([&] { RecordSavedSearch(db, *request, /*insert_always=*/false); });
  return outcome;
}

}  // namespace

SearchOutcome RunHistoryItem(CppSQLite3DB& db, int id, const SearchScope& scope) {
  // A missing row and a failed read both give nullopt, so the menu click then does nothing.
  const std::optional<HistoryRow> row = ReadOrNothing([&] { return ReadHistoryRow(db, id); });
  if (!row) return SearchOutcome::Nothing();
  SearchOutcome outcome = Checked(row->AsRequest(), scope);
  // Runs after the outcome is fixed, so a refused search is still moved to the newest position,
  // unless it has no city or keyword.
  WriteHistory([&] { MoveHistoryRowToNewest(db, *row); });
  return outcome;
}

SearchOutcome RunCustomSearchItem(CppSQLite3DB& db, int id, const SearchScope& scope) {
  return RunSavedSearch(db, ReadOrNothing([&] { return ReadCustomSearch(db, id); }), scope);
}

SearchOutcome RunMySearch(CppSQLite3DB& db, const SearchScope& scope) {
  return RunSavedSearch(db, ReadOrNothing([&] { return ReadFirstMySearch(db); }), scope);
}

SearchOutcome RunEditorSearch(CppSQLite3DB& db, const SearchRequest& request, const SearchScope& scope) {
  SearchOutcome outcome = Checked(request, scope);
  // outcome.request is set only when the scope allowed the search, so a refused editor search is
  // not recorded.
  if (outcome.request) WriteHistory([&] { RecordSavedSearch(db, request, /*insert_always=*/true); });
  return outcome;
}

SearchOutcome RunAdvancedSearch(CppSQLite3DB& db, const SearchRequest& request, const SearchScope& scope,
                                ScopeRule rule) {
  WriteHistory([&] { RecordAdvancedSearch(db, request); });
  // kUnchecked sends without a scope check; the history has already been written either way.
  if (rule == ScopeRule::kUnchecked) return SearchOutcome::Send(request);
  return Checked(request, scope);
}

}  // namespace search_core

/*
 * Turns the quick-search bar into a SearchRequest. It rejects an empty bar and any click within
 * kQuickSearchIntervalMs of the last passing one, records the search, then checks the scope. Only
 * last_passed_ carries state from one call to the next.
 */
#include "search/search_core/quick_search.h"

#include "search/search_core/history_store.h"
#include "store/store_failure.h"
#include "text/split.h"

namespace search_core {

std::string QuickSearchKeyWord1(std::string_view bar_text) {
  return text::Join(text::SplitPieces(bar_text, " "), "|");
}

QuickSearch::QuickSearch(TickSource ticks) : ticks_(std::move(ticks)) {}

SearchOutcome QuickSearch::Run(CppSQLite3DB& db, std::string_view bar_text, std::string_view last_cities,
                               std::string_view watched_city, const SearchScope& scope) {
  if (bar_text.empty()) return SearchOutcome::Show({kEmptySearchText, kSearchCaption});
  const uint32_t now = ticks_();
  // The unsigned subtraction survives a tick wrap. For example, a last tick of 0xFFFFF000 and a
  // current tick of 0x00000388 differ by 4096 + 904 = 5000, which is not below the interval, so
  // the search passes.
  if (last_passed_ && static_cast<uint32_t>(now - *last_passed_) < kQuickSearchIntervalMs) {
    return SearchOutcome::Show({kSearchTooOften, kSearchCaption});
  }

  // A non-empty last_cities wins; otherwise the watched city is searched.
  SearchRequest request{std::string(last_cities.empty() ? watched_city : last_cities),
                        QuickSearchKeyWord1(bar_text), "", kAllNotices};
  try {
    RecordQuickSearch(db, request.cities, request.key_word1);
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("recording a quick search", error);
    // The history is a convenience: a store that cannot be written must not stop a search.
  }
  // Set after the history write, whether or not that write failed, and before the scope check, so
  // a refused search also starts the interval.
  last_passed_ = now;

  if (auto refusal = ScopeRefusal(scope, request.cities)) return SearchOutcome::Show(std::move(*refusal));
  return SearchOutcome::Send(std::move(request));
}

}  // namespace search_core

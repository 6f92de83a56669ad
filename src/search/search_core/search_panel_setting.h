#pragma once
// The "ShowSearchPanel" setting: "true" while a search summary is shown, so that the next start
// runs the newest search of the history again. Never throws: a store that fails leaves the
// setting unchanged, and the start-up restore then does nothing.
#include <optional>

#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

void SetShowSearchPanel(CppSQLite3DB& db, bool shown);

// The search to send at start-up, without a scope check: the newest history row when the search
// panel was shown when the last run ended. nullopt otherwise.
std::optional<SearchRequest> StartupRestoreRequest(CppSQLite3DB& db);

}  // namespace search_core

#pragma once
// The quick-search bar: the bar text becomes KeyWord1 (pieces split at " ", joined with "|"),
// searched in the last request's cities or the watched city, no more often than every 5 seconds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "search/search_core/scope_check.h"
#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

inline constexpr char kSearchCaption[] = "搜索";
inline constexpr char kEmptySearchText[] = "请输入搜索内容";
inline constexpr char kSearchTooOften[] = "请不要频繁搜索。";
// Least time between two quick searches that pass the frequency check.
inline constexpr uint32_t kQuickSearchIntervalMs = 5000;

// The bar text as KeyWord1: split at " " by the splitting rule, the pieces joined with "|".
std::string QuickSearchKeyWord1(std::string_view bar_text);

class QuickSearch {
 public:
  // A 32-bit millisecond tick counter; differences are taken unsigned, so it may wrap.
  using TickSource = std::function<uint32_t()>;

  explicit QuickSearch(TickSource ticks);

  // One click of the search button. last_cities is the city list of the last request sent in
  // this session (empty before the first), watched_city the city last switched to. The search is
  // recorded in the history before the scope check, so a refused search is recorded too; an empty
  // or too early search changes nothing.
  SearchOutcome Run(CppSQLite3DB& db, std::string_view bar_text, std::string_view last_cities,
                    std::string_view watched_city, const SearchScope& scope);

 private:
  TickSource ticks_;
  // Tick of the last search that passed the frequency check; none yet in this run.
  std::optional<uint32_t> last_passed_;
};

}  // namespace search_core

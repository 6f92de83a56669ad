#pragma once
// What the main window shows after a successful search, made from the last request sent.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

struct SearchSummary {
  // Label `txtsearchnotify`: "在[<cities>]中搜索<type>[<KeyWord1>]+[<KeyWord2>]", without the
  // "+[...]" when there is no second keyword.
  std::string notify_text;
  // Edit `stsearchedt`: KeyWord1 with "|" shown as " ".
  std::string bar_text;
  // Highlighted in the search list: the pieces of KeyWord1 split at "|", then of KeyWord2 at "+".
  std::vector<std::string> highlight_keywords;

  bool operator==(const SearchSummary&) const = default;
};

// default_city is the account's DefaultCity, named beside "全国" when the search has no cities.
SearchSummary ComposeSearchSummary(const SearchRequest& last, std::string_view default_city);

inline constexpr char kEllipsis[] = "…";

// The line as it fits where it is shown: whole when `fits` says so, else cut at the last word
// boundary (after a "]", a separator of a list, or "中搜索") at which it fits with "…" after it.
std::string FitSummary(const std::string& line, const std::function<bool(const std::string&)>& fits);

// The summary, together with the refilled quick-search drop-down; records that the search panel
// is shown (so the next start restores the newest search). Never throws.
struct ShownSummary {
  SearchSummary summary;
  std::vector<std::string> drop_down_items;
};
ShownSummary ShowSearchSummary(CppSQLite3DB& db, const SearchRequest& last, std::string_view default_city);

}  // namespace search_core

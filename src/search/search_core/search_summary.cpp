/*
 * Builds what the main window shows after a search from the last request: the notify line, the bar
 * text and the keywords to highlight. FitSummary shortens that line using a fit test supplied by
 * the caller. ShowSearchSummary pairs the summary with the quick-search drop-down items and
 * records the ShowSearchPanel setting.
 */
#include "search/search_core/search_summary.h"

#include <algorithm>
#include <functional>

#include "search/search_core/history_menu.h"
#include "search/search_core/search_panel_setting.h"
#include "search/search_core/short_text.h"
#include "text/split.h"

namespace search_core {
namespace {

// Any type other than freight or vehicle, including kAllNotices, falls to the default word. Each
// word ends with the "[" that opens KeyWord1.
const char* TypeWord(int32_t msg_type) {
  switch (msg_type) {
    case kFreightNotices:
      return "货源信息[";
    case kVehicleNotices:
      return "车源信息[";
    default:
      return "即时信息[";
  }
}

}  // namespace

SearchSummary ComposeSearchSummary(const SearchRequest& last, std::string_view default_city) {
  SearchSummary summary;
  std::string& line = summary.notify_text;
  line = "在[";
  if (last.cities.empty()) {
    // With no cities, the country-wide word and the default city both appear, joined by "]-[".
    line += "全国]-[";
    line += default_city;
  } else {
    line += ShortText(last.cities);
  }
  line += "]中搜索";
  line += TypeWord(last.msg_type);
  line += ShortText(last.key_word1) + "]";
  // A second keyword that was not given is left out instead of showing an empty "+[]".
  if (!last.key_word2.empty()) line += "+[" + ShortText(last.key_word2) + "]";

  // Undoes QuickSearchKeyWord1's join, so a request that came from the bar shows its words again.
  summary.bar_text = text::ReplaceAll(last.key_word1, "|", " ");
  summary.highlight_keywords = text::SplitPieces(last.key_word1, "|");
  for (std::string& piece : text::SplitPieces(last.key_word2, "+")) {
    summary.highlight_keywords.push_back(std::move(piece));
  }
  return summary;
}

std::string FitSummary(const std::string& line, const std::function<bool(const std::string&)>& fits) {
  if (line.empty() || fits(line)) return line;
  // Word boundaries of the line: after each closing bracket and each separator of a list.
  static constexpr std::string_view kBoundaries[] = {"]", ",", "|", "+", "-", "中搜索"};
  std::vector<size_t> cuts;
  for (std::string_view b : kBoundaries) {
    // Finds every occurrence of the boundary, and each cut lands just after it.
    for (size_t at = line.find(b); at != std::string::npos; at = line.find(b, at + b.size())) {
      cuts.push_back(at + b.size());
    }
  }
  // The longest cuts are tried first, so the first one that fits keeps the most text. For example,
  // with cuts at 8 and 3, the 8-byte prefix plus "…" is tried before the 3-byte one.
  std::sort(cuts.begin(), cuts.end(), std::greater<>());
  for (size_t cut : cuts) {
    // A cut at the line's end would only append "…" to the whole line, which already failed to
    // fit.
    if (cut >= line.size()) continue;
    std::string candidate = line.substr(0, cut) + kEllipsis;
    if (fits(candidate)) return candidate;
  }
  // When no cut fits, only the ellipsis is left.
  return kEllipsis;
}

ShownSummary ShowSearchSummary(CppSQLite3DB& db, const SearchRequest& last, std::string_view default_city) {
  ShownSummary shown{ComposeSearchSummary(last, default_city), QuickSearchDropDownItems(db)};
  SetShowSearchPanel(db, true);
  return shown;
}

}  // namespace search_core

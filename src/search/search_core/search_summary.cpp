#include "search/search_core/search_summary.h"

#include "search/search_core/history_menu.h"
#include "search/search_core/search_panel_setting.h"
#include "search/search_core/short_text.h"
#include "text/split.h"

namespace search {
namespace {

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
    line += "全国]-[";
    line += default_city;
  } else {
    line += ShortText(last.cities);
  }
  line += "]中搜索";
  line += TypeWord(last.msg_type);
  line += ShortText(last.key_word1) + "]+[" + ShortText(last.key_word2) + "]";

  summary.bar_text = text::ReplaceAll(last.key_word1, "|", " ");
  summary.highlight_keywords = text::SplitPieces(last.key_word1, "|");
  for (std::string& piece : text::SplitPieces(last.key_word2, "+")) {
    summary.highlight_keywords.push_back(std::move(piece));
  }
  return summary;
}

ShownSummary ShowSearchSummary(CppSQLite3DB& db, const SearchRequest& last, std::string_view default_city) {
  ShownSummary shown{ComposeSearchSummary(last, default_city), QuickSearchDropDownItems(db)};
  SetShowSearchPanel(db, true);
  return shown;
}

}  // namespace search

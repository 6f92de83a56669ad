/*
 * Checks how a finished search request becomes the text shown after it: the notice line naming
 * cities, search type and keywords, that line cut down to fit a width, the bar text and the words
 * to highlight. Against a fresh store, it also checks which request the next start restores.
 * ComposeSearchSummary takes the request and the account's city, and FitSummary takes a line and a
 * fits-or-not predicate. ShowSearchSummary also reads the history for the drop-down, and after it
 * StartupRestoreRequest yields the shown request until the panel is turned off or the history is
 * cleared.
 */
#include "search/search_core/search_summary.h"

#include <gtest/gtest.h>

#include "printers.h"
#include "search/search_core/history_store.h"
#include "search/search_core/search_panel_setting.h"
#include "store_fixture.h"

namespace search_core {
namespace {

using Texts = std::vector<std::string>;

TEST(SearchSummary, LineNamesCitiesTypeAndShortenedKeywords) {
  struct Case {
    SearchRequest last;
    std::string line;
  };
  // Request fields are cities, first keywords, second keywords and type. An empty city list reads
  // as 全国 followed by the account's city, types 0, 1 and 2 read as 即时, 货源 and 车源 信息, and long city
  // lists and keyword sets are shortened with "..." as the last case shows.
  const Case cases[] = {
      {{"", "钢材|水泥", "", 0}, "在[全国]-[石家庄]中搜索即时信息[钢材|水泥]"},
      {{"保定", "煤", "块煤", 1}, "在[保定]中搜索货源信息[煤]+[块煤]"},
      {{"保定,廊坊", "", "", 2}, "在[保定,廊坊]中搜索车源信息[]"},
      {{"石家庄,保定,廊坊", "保定|廊坊|沧州", "钢材+水泥+煤炭", 0},
       "在[石家庄,保...]中搜索即时信息[保定|廊坊|...]+[钢材+水泥+...]"},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeSearchSummary(c.last, "石家庄").notify_text, c.line);
}

TEST(SearchSummary, ALineTooLongIsCutAtAWordBoundaryWithAnEllipsis) {
  const std::string line = "在[石家庄,保定]中搜索货源信息[冷藏车|钢材]+[水泥]";
  struct Case {
    size_t room;  // bytes that fit
    std::string shown;
  };
  const Case cases[] = {
      {line.size(), line},
      {line.size() - 1, "在[石家庄,保定]中搜索货源信息[冷藏车|钢材]+…"},
      {std::string("在[石家庄,保定]中搜索货源信息[冷藏车|…").size(),
       "在[石家庄,保定]中搜索货源信息[冷藏车|…"},
      {std::string("在[石家庄,保定]中搜索…").size() + 3, "在[石家庄,保定]中搜索…"},
      {std::string("在[石家庄,…").size(), "在[石家庄,…"},
      {2, "…"},
  };
  for (const Case& c : cases) {
    // The predicate plays the display's width check in bytes. One byte short of the whole line,
    // the cut falls back to the boundary before "[水泥]" and appends "…". With room 2, smaller than
    // the 3-byte ellipsis itself, the result is still "…" alone.
    EXPECT_EQ(FitSummary(line, [&](const std::string& s) { return s.size() <= c.room; }), c.shown) << c.room;
  }
  // An empty line stays empty even when nothing fits.
  EXPECT_EQ(FitSummary("", [](const std::string&) { return false; }), "");
}

TEST(SearchSummary, BarTextAndHighlightKeywords) {
  const SearchSummary summary = ComposeSearchSummary({"保定", "钢材|水泥| 煤", "钢板+ +铝", 0}, "石家庄");
  // Only the first keywords make the bar text, with each "|" turned into a space and the spaces
  // already there kept.
  EXPECT_EQ(summary.bar_text, "钢材 水泥  煤");
  // Both keyword fields are split at "|" and "+", the pieces are trimmed, and empty pieces are
  // dropped.
  EXPECT_EQ(summary.highlight_keywords, (Texts{"钢材", "水泥", "煤", "钢板", "铝"}));
  EXPECT_TRUE(ComposeSearchSummary({}, "").highlight_keywords.empty());
}

class SearchPanelTest : public searchtest::StoreTest {};

TEST_F(SearchPanelTest, ShownSummaryMakesTheNextStartRestoreTheNewestSearch) {
  EXPECT_EQ(StartupRestoreRequest(db()), std::nullopt);  // a new store says "false"

  RecordQuickSearch(db(), "保定", "煤");
  db().execDML("insert into History_tbl (city,key1,key2,type) values ('廊坊','钢材','水泥',2)");
  const ShownSummary shown = ShowSearchSummary(db(), {"廊坊", "钢材", "水泥", 2}, "石家庄");
  EXPECT_EQ(shown.summary.notify_text, "在[廊坊]中搜索车源信息[钢材]+[水泥]");
  // The drop-down lists first keywords newest first, then the clear-history entry.
  EXPECT_EQ(shown.drop_down_items, (Texts{"钢材", "煤", "清除历史记录..."}));
  EXPECT_EQ(StartupRestoreRequest(db()), (SearchRequest{"廊坊", "钢材", "水泥", 2}));

  // Restoring needs both the panel setting on and at least one history row.
  SetShowSearchPanel(db(), false);
  EXPECT_EQ(StartupRestoreRequest(db()), std::nullopt);
  SetShowSearchPanel(db(), true);
  ClearHistory(db());
  EXPECT_EQ(StartupRestoreRequest(db()), std::nullopt);
}

}  // namespace
}  // namespace search_core

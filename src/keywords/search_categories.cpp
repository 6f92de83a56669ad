/*
 * Maps each search category to its word list by combining lookups in a CKeywordList. Only names in
 * the fixed SearchCategories list are answered.
 */
#include "keywords/search_categories.h"

#include <algorithm>

namespace keywords {

const std::vector<std::string>& SearchCategories() {
  static const std::vector<std::string> categories = {"货物大类", "货物中类", "货物小类",
                                                      "车辆长度", "车辆类型", kLocalKeywordCategory};
  return categories;
}

std::optional<std::vector<std::string>> CategoryKeywords(const CKeywordList& list, std::string_view category,
                                                         const std::vector<std::string>& featured) {
  const auto& all = SearchCategories();
  if (std::find(all.begin(), all.end(), category) == all.end()) return std::nullopt;
  std::vector<std::string> items;
  if (category == kLocalKeywordCategory) {
    // Items start as the featured words, and clear=false keeps them ahead of the local entry's
    // items.
    items = featured;
    list.GetFirstTableItems(kLocalKeywordCategory, items, false);
  } else if (category == "货物小类") {
    // Each item of this entry names an entry of the second table.
    for (const std::string& sub : list.FirstTableItems(category)) {
      // clear=false lets each named sub-entry append after the one before it.
      list.GetSecondTableItems(sub, items, false);
    }
  } else {
    list.GetFirstTableItems(category, items);
    // The food entry is appended after the first table's items without clearing them.
    if (category == "货物中类") list.GetSecondTableItems("食物食品类", items, false);
  }
  return items;
}

}  // namespace keywords

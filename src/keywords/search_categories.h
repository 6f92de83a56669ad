#pragma once
// The ready-made keyword categories offered under "特殊关键字" when composing a search, and the
// words each one lists, drawn from the built-in tables.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keywords/keyword_list.h"

namespace keywords {

// The entry above the provinces that lists the categories instead of cities.
inline constexpr char kSpecialKeywords[] = "特殊关键字";

// The six categories in their order; the last is kLocalKeywordCategory.
const std::vector<std::string>& SearchCategories();

// The words of a category: "货物中类" adds the second table's "食物食品类" after its own items,
// "货物小类" lists the second table's entries that its own items name, and kLocalKeywordCategory
// gives featured (newest first) followed by the list's local keyword entry. nullopt when category
// is not one of SearchCategories() (the caller then lists districts of a city).
std::optional<std::vector<std::string>> CategoryKeywords(const CKeywordList& list, std::string_view category,
                                                         const std::vector<std::string>& featured);

}  // namespace keywords

#pragma once
// The user's featured keywords (Featurekeyword_tbl), shown newest first. These run from window
// events and never throw: a store that fails leaves the list as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/cppsqlite3.h"

namespace keywords {

struct FeaturedKeyword {
  int id = 0;
  std::string keyword;

  bool operator==(const FeaturedKeyword&) const = default;
};

// Newest first (highest id first); empty when unreadable.
std::vector<FeaturedKeyword> FeaturedKeywords(CppSQLite3DB& db);
std::vector<std::string> FeaturedKeywordTexts(CppSQLite3DB& db);

// Puts keyword at the top, once: an equal keyword already stored is removed first. Empty: nothing.
void AddFeaturedKeyword(CppSQLite3DB& db, std::string_view keyword);

void DeleteFeaturedKeyword(CppSQLite3DB& db, int id);

enum class MoveDirection { kUp, kDown };

// Exchanges the keyword of rows[index] with that of its neighbour above (kUp) or below (kDown);
// both rows keep their ids and so their places. Returns the neighbour's index, which the caller
// selects, or nullopt when there is no neighbour (or no such row) and nothing changed.
std::optional<size_t> MoveFeaturedKeyword(CppSQLite3DB& db, const std::vector<FeaturedKeyword>& rows,
                                          size_t index, MoveDirection direction);

}  // namespace keywords

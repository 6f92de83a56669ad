#pragma once
// The built-in keyword tables and their lookups: ready-made words by category for the search and
// publish windows. An entry is "<category>|" followed by its items, each ended by "$".
#include <string>
#include <string_view>
#include <vector>

namespace keywords {

// The items of one entry: the text after the first "|" cut at every "$"; anything after the last
// "$" is ignored, and so are empty pieces (an empty profile keyword list must not offer a blank
// word to pick).
std::vector<std::string> ItemsOfEntry(std::string_view entry);

// Each window that offers ready-made words keeps its own instance for its lifetime; the two
// tables are filled on construction and only the first grows, by AddEntry.
class CKeywordList {
 public:
  CKeywordList();

  // Appends the items of the first entry of the first / second table that contains category
  // followed by "|" to items, after emptying items when clear is true. No such entry: items is
  // only emptied (when asked). The match is by containment, so a category name that ends another
  // one ("车型" in "其它车型") finds that entry.
  void GetFirstTableItems(std::string_view category, std::vector<std::string>& items,
                          bool clear = true) const;
  void GetSecondTableItems(std::string_view category, std::vector<std::string>& items,
                           bool clear = true) const;

  // The same lookups, returned.
  std::vector<std::string> FirstTableItems(std::string_view category) const;
  std::vector<std::string> SecondTableItems(std::string_view category) const;

  // Appends an entry (for example the account's local keyword entry) to the first table.
  void AddEntry(std::string entry);

 private:
  std::vector<std::string> first_;
  std::vector<std::string> second_;
};

// The category of the account's own local keywords (the profile's LocalKeyWord made an entry at
// login).
inline constexpr char kLocalKeywordCategory[] = "地方特色关键字";

}  // namespace keywords

/*
 * Builds the combo item lists for fonts and sizes and finds items in them. Fonts are matched by
 * exact text and sizes by the number each item parses to. A value is appended only when no item
 * matches it, so calling these again adds no duplicates.
 */
#include "mainwindow/display_settings/core/setting_choices.h"

#include <charconv>
#include <utility>

namespace display_settings {

std::vector<std::string> FontChoices(std::vector<std::string> layout,
                                     const std::vector<std::string>& installed, const std::string& stored) {
  std::vector<std::string> offered = std::move(layout);
  for (const std::string& name : installed) {
    // A name repeated in the installed list is added once, because the second lookup finds the
    // first copy.
    if (IndexOfFont(offered, name) < 0) offered.push_back(name);
  }
  if (!stored.empty() && IndexOfFont(offered, stored) < 0) offered.push_back(stored);
  return offered;
}

std::optional<int> SizeOfItem(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be decimal digits with an optional leading minus. "12" gives 12, while
  // "12pt", " 12", "0" and "-3" all give nullopt.
  if (ec != std::errc() || ptr != end || text.empty() || value <= 0) return std::nullopt;
  return value;
}

std::vector<std::string> SizeChoices(std::vector<std::string> items, int stored) {
  // A stored size of 0 or below adds nothing. A stored 14 with items "9" and "12" gives "9", "12",
  // "14".
  if (stored > 0 && IndexOfSize(items, stored) < 0) items.push_back(std::to_string(stored));
  return items;
}

int IndexOfFont(const std::vector<std::string>& items, const std::string& font) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == font) return static_cast<int>(i);
  }
  return -1;
}

int IndexOfSize(const std::vector<std::string>& items, int size) {
  for (size_t i = 0; i < items.size(); ++i) {
    // An item that is not a size gives nullopt, which never equals a size.
    if (SizeOfItem(items[i]) == size) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace display_settings

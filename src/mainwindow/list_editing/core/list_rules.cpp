/*
 * Implements the chosen-list rules as plain functions over strings. AddEntry tests an empty text,
 * then the limit, then a case-folded duplicate before it appends. Typed text is normalised and
 * split, and the combo items are rebuilt with the typed text in front.
 */
#include "mainwindow/list_editing/core/list_rules.h"

#include <algorithm>

#include "text/split.h"

namespace list_editing {
namespace {

char FoldAscii(char c) {
  // Only the bytes 'A' to 'Z' change; every other byte, multibyte text included, is compared as it
  // is.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool SameEntry(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool ContainsEntry(const std::vector<std::string>& entries, std::string_view text) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const std::string& e) { return SameEntry(e, text); });
}

AddOutcome AddEntry(std::vector<std::string>& entries, std::string_view text, size_t limit) {
  if (text.empty()) return AddOutcome::kEmpty;
  // With limit 2 and two entries, even a duplicate text reports kFull rather than kAlreadyThere.
  if (limit != 0 && entries.size() >= limit) return AddOutcome::kFull;
  if (ContainsEntry(entries, text)) return AddOutcome::kAlreadyThere;
  entries.emplace_back(text);
  return AddOutcome::kAdded;
}

TypedKeywords ParseTypedKeywords(std::string_view typed) {
  TypedKeywords result;
  result.text = text::ReplaceAll(typed, "，", ",");
  result.pieces = text::SplitPieces(result.text, ",");
  return result;
}

std::vector<std::string> ComboItemsWithTyped(const std::vector<std::string>& items, const std::string& text) {
  std::vector<std::string> result{text};
  bool removed = false;
  for (const std::string& item : items) {
    // Only the first exact match is dropped: items {"a","b","a"} with text "a" give {"a","b","a"}.
    if (!removed && item == text) {
      removed = true;
      continue;
    }
    result.push_back(item);
  }
  return result;
}

std::string JoinEntries(const std::vector<std::string>& entries) {
  return text::Join(entries, ",");
}

}  // namespace list_editing

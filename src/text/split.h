#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace text {

// The text without surrounding white space (space, tab, CR, LF, and the ideographic space U+3000).
std::string Trim(std::string_view s);

// The splitting rule: the whole text is trimmed; each piece before a separator is taken when it
// is not empty; the rest after the separator is trimmed again and cut further; a non-empty
// remainder is the last piece. A piece keeps white space that stood before its separator.
std::vector<std::string> SplitPieces(std::string_view s, std::string_view separator);

// Joins pieces with the separator.
std::string Join(const std::vector<std::string>& pieces, std::string_view separator);

// Replaces every occurrence of from (non-empty) by to.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace text

#pragma once
// How typed fields of the search windows become the keyword fields of a request. Users separate
// words with ASCII or full-width commas and semicolons; the service wants "|" between
// alternatives and "+" between words that must all appear.
#include <string>
#include <string_view>

namespace search_core {

inline constexpr char kAlternativesSeparator[] = "|";
inline constexpr char kAllWordsSeparator[] = "+";

// Each of ";", "；", ",", "，" in the typed text replaced by the separator.
std::string ConvertField(std::string_view typed, std::string_view separator);

// A destination or alternatives field as KeyWord1 ("保定,廊坊" → "保定|廊坊").
inline std::string AlternativesKeyWord(std::string_view typed) {
  return ConvertField(typed, kAlternativesSeparator);
}
// A keyword field as KeyWord2 where every word must appear ("钢材；水泥" → "钢材+水泥").
inline std::string AllWordsKeyWord(std::string_view typed) {
  return ConvertField(typed, kAllWordsSeparator);
}

}  // namespace search_core

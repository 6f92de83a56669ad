/*
 * Turns attribute texts into geometry, colour and boolean values, and returns nothing rather than
 * a partial value when any part fails. ParseRect and ParseSize split the text on commas through
 * ParseInts, and each piece goes through ParseInt, which trims spaces and tabs itself.
 */
#include "ui/geometry.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace ui {
namespace {

// Splits at every comma and parses each piece. An empty piece or a wrong count gives nothing, so
// "1,2,3" as a rect or "1,2," as a size both fail.
std::optional<std::vector<int>> ParseInts(std::string_view text, size_t count) {
  std::vector<int> values;
  while (true) {
    size_t comma = text.find(',');
    auto value = ParseInt(text.substr(0, comma));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (values.size() != count) return std::nullopt;
  return values;
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<int> ParseInt(std::string_view text) {
  text = TrimView(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  // from_chars must use up the whole trimmed text, so "12px" fails; a value outside int's range
  // fails with an error code.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Rect> ParseRect(std::string_view text) {
  auto v = ParseInts(text, 4);
  if (!v) return std::nullopt;
  return Rect{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

std::optional<Size> ParseSize(std::string_view text) {
  auto v = ParseInts(text, 2);
  if (!v) return std::nullopt;
  return Size{(*v)[0], (*v)[1]};
}

std::optional<Color> ParseColor(std::string_view text) {
  text = TrimView(text);
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  // More than eight hex digits cannot fit in 32 bits.
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "#7EAAD4" becomes 0xFF7EAAD4, while "#807EAAD4" keeps its alpha of 0x80.
  if (text.size() <= 6) value |= 0xFF000000u;
  return value;
}

std::optional<bool> ParseBool(std::string_view text) {
  // Trims first, then lowercases, so " TRUE " reads as true.
  std::string lower(TrimView(text));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

}  // namespace ui

/*
 * Trims, splits, joins and replaces UTF-8 text by bytes. White space is ASCII space, tab, CR and
 * LF, plus the three-byte encoding of U+3000 matched whole at either end. SplitPieces trims the
 * whole text, then trims each remainder after a separator.
 */
#include "text/split.h"

namespace text {
namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

bool StartsWithSpace(std::string_view s, size_t& len) {
  if (s.empty()) return false;
  char c = s.front();
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    len = 1;
    return true;
  }
  // substr shortens to whatever bytes are there, so a text under three bytes simply fails the
  // compare.
  if (s.substr(0, 3) == kIdeographicSpace) {
    len = 3;
    return true;
  }
  return false;
}

bool EndsWithSpace(std::string_view s, size_t& len) {
  if (s.empty()) return false;
  char c = s.back();
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    len = 1;
    return true;
  }
  if (s.size() >= 3 && s.substr(s.size() - 3) == kIdeographicSpace) {
    len = 3;
    return true;
  }
  return false;
}

}  // namespace

std::string Trim(std::string_view s) {
  size_t len = 0;
  while (StartsWithSpace(s, len)) s.remove_prefix(len);
  while (EndsWithSpace(s, len)) s.remove_suffix(len);
  return std::string(s);
}

std::vector<std::string> SplitPieces(std::string_view s, std::string_view separator) {
  std::vector<std::string> pieces;
  std::string rest = Trim(s);
  if (separator.empty()) {
    if (!rest.empty()) pieces.push_back(rest);
    return pieces;
  }
  while (true) {
    size_t at = rest.find(separator);
    if (at == std::string::npos) break;
    // Only the remainder is trimmed, so "a , b" split on "," gives "a " and "b".
    std::string piece(std::string_view(rest).substr(0, at));
    if (!piece.empty()) pieces.push_back(piece);
    rest = Trim(std::string_view(rest).substr(at + separator.size()));
  }
  if (!rest.empty()) pieces.push_back(rest);
  return pieces;
}

std::string Join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i) out += separator;
    out += pieces[i];
  }
  return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty from would match at every position, so the text comes back unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t at = s.find(from, pos);
    if (at == std::string_view::npos) break;
    out.append(s.substr(pos, at - pos));
    out.append(to);
    // The search resumes past the match, so inserted text is never searched again and to may
    // contain from.
    pos = at + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace text

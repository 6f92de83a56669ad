/*
 * Rewrites outside text for the toolkit markup. EscapeMarkup replaces each brace or angle bracket
 * with a three-character escape, and FontFaceArgument cleans a face name for use as a tag
 * argument.
 */
#include "text/markup_escape.h"

namespace text {

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '{':
        out += "<{>";
        break;
      case '}':
        out += "<}>";
        break;
      case '<':
        out += "{<}";
        break;
      case '>':
        out += "{>}";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string FontFaceArgument(std::string_view face) {
  std::string name;
  for (char c : face) {
    if (c == '"' || c == '{' || c == '}' || c == '<' || c == '>') continue;
    name += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  }
  // Quotes were stripped above, so nothing inside can close the added pair early.
  if (name.empty() || name.find(' ') != std::string::npos) return '"' + name + '"';
  return name;
}

}  // namespace text

#include "ui/markup_escape.h"

#include "ui/markup.h"

namespace ui {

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
  if (name.empty() || name.find(' ') != std::string::npos) return '"' + name + '"';
  return name;
}

std::string_view WholeMarkupPrefix(std::string_view markup, size_t length) {
  if (length >= markup.size()) return markup;
  size_t whole = 0;
  while (whole < length) {
    const size_t end = MarkupPieceEnd(markup, whole);
    if (end > length) break;
    whole = end;
  }
  return markup.substr(0, whole);
}

}  // namespace ui

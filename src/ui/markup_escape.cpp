/*
 * Cuts markup to at most a byte limit by stepping over whole pieces with MarkupPieceEnd and
 * stopping before any piece that would cross the limit.
 */
#include "ui/markup_escape.h"

#include "ui/markup.h"

namespace ui {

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

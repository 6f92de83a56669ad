/*
 * Produces the outgoing content by dropping spaces, carriage returns and line feeds, one byte at a
 * time.
 */
#include "mainwindow/publish/core/notice_text.h"

namespace publish {

std::string PublishedContent(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    if (c != ' ' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

}  // namespace publish

/*
 * Reads UTF-8 one code point at a time from the front of a view, and CharacterCount walks a text
 * to its end with it. Every call on non-empty text consumes at least one byte, so the walk always
 * ends.
 */
#include "text/characters.h"

namespace text {

char32_t NextCodePoint(std::string_view& s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  int length = 1;
  char32_t cp = b0;
  if (b0 >= 0xF0 && b0 < 0xF8) {
    length = 4;
    cp = b0 & 0x07;
  } else if (b0 >= 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  }
  // A sequence cut short by the end of the text is taken one byte at a time.
  if (length > static_cast<int>(s.size())) length = 1;
  for (int i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) {
      length = 1;
      cp = b0;
      break;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  s.remove_prefix(length);
  return cp;
}

size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  while (!utf8.empty()) {
    NextCodePoint(utf8);
    ++count;
  }
  return count;
}

}  // namespace text

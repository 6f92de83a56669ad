#pragma once
// Walking UTF-8 text by characters: counts and limits are in characters, not bytes (a Chinese
// character counts as one, like a digit), and outside text may be malformed.
#include <cstddef>
#include <string_view>

namespace text {

// One code point from the front of s, which then starts at the next character. A malformed byte
// is taken as itself, so any text can be walked to its end.
char32_t NextCodePoint(std::string_view& s);

// Characters of a UTF-8 text (a malformed byte counts as one character).
size_t CharacterCount(std::string_view utf8);

}  // namespace text

#pragma once
// Byte counting in the external encoding. Where the system limits or shortens text by bytes
// (a 10-byte menu caption, a 2047-byte row, a 2000-byte request) it counts GBK bytes: 1 for
// ASCII, 2 for a GBK character, 4 for a character that GB18030 needs four bytes for.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Bytes the UTF-8 text takes in GB18030. A malformed UTF-8 byte counts as 1.
size_t GbkByteLength(std::string_view utf8);

// Bytes one code point takes in GB18030 (1, 2 or 4).
size_t GbkCharBytes(char32_t cp);

// The longest prefix of whole characters of utf8 that takes at most max_bytes GBK bytes.
std::string TruncateGbk(std::string_view utf8, size_t max_bytes);

// x itself when it takes at most max_bytes GBK bytes, otherwise the longest prefix of whole
// characters that fits in max_bytes followed by "...".
std::string ShortenGbk(std::string_view utf8, size_t max_bytes);

}  // namespace text

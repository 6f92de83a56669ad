/*
 * Measures UTF-8 text in GB18030 bytes and cuts it to a byte budget at a character boundary. A
 * whole text is measured by one full conversion. When that fails, and always when truncating, each
 * character is decoded by DecodeAt and priced by GbkCharBytes, which re-encodes the code point and
 * converts it alone. A malformed byte costs 1 and stays in the output as it is.
 */
#include "text/gbk_bytes.h"

#include "text/codec.h"

namespace text {
namespace {

// Decodes the code point at s[i]; returns its length in bytes (1 for a malformed byte,
// which is then reported as U+FFFD).
size_t DecodeAt(std::string_view s, size_t i, char32_t& cp) {
  unsigned char c = s[i];
  // n counts the continuation bytes after the lead; 99 marks a byte that cannot start a sequence.
  size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 99;
  if (n == 0) {
    cp = c;
    return 1;
  }
  if (n == 99 || i + n >= s.size()) {
    cp = 0xFFFD;
    return 1;
  }
  // 0x3F >> n keeps the lead byte's payload bits: 5 bits for n = 1, 4 for n = 2 and 3 for n = 3.
  char32_t v = c & (0x3F >> n);
  for (size_t k = 1; k <= n; ++k) {
    unsigned char cc = s[i + k];
    if ((cc & 0xC0) != 0x80) {
      cp = 0xFFFD;
      return 1;
    }
    v = (v << 6) | (cc & 0x3F);
  }
  cp = v;
  return n + 1;
}

std::string EncodeUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace

size_t GbkCharBytes(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp >= 0x10000) return 4;  // outside the BMP GB18030 always uses four bytes
  auto gb = Utf8ToGb18030(EncodeUtf8(cp));
  // A code point that iconv cannot convert counts as one byte.
  return gb ? gb->size() : 1;
}

size_t GbkByteLength(std::string_view utf8) {
  size_t total = 0;
  bool ascii = true;
  for (unsigned char c : utf8) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return utf8.size();
  if (auto gb = Utf8ToGb18030(utf8)) return gb->size();
  for (size_t i = 0; i < utf8.size();) {  // malformed input: count character by character
    char32_t cp;
    size_t n = DecodeAt(utf8, i, cp);
    total += (cp == 0xFFFD && n == 1) ? 1 : GbkCharBytes(cp);
    i += n;
  }
  return total;
}

std::string TruncateGbk(std::string_view utf8, size_t max_bytes) {
  size_t used = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp;
    size_t n = DecodeAt(utf8, i, cp);
    size_t bytes = (cp == 0xFFFD && n == 1) ? 1 : GbkCharBytes(cp);
    // With a budget of 5, "ab中文" costs 1, 1 and 2, and 文 would add 2 more. The loop stops before 文
    // and returns "ab中".
    if (used + bytes > max_bytes) break;
    used += bytes;
    i += n;
  }
  return std::string(utf8.substr(0, i));
}

std::string ShortenGbk(std::string_view utf8, size_t max_bytes) {
  if (GbkByteLength(utf8) <= max_bytes) return std::string(utf8);
  // The dots are added after the cut, so the result can take up to max_bytes + 3 bytes.
  return TruncateGbk(utf8, max_bytes) + "...";
}

}  // namespace text

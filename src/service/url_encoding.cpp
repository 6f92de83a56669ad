/*
 * Percent-encodes text byte by byte so it can sit in a query string.
 */
#include "service/url_encoding.h"

namespace service {

std::string UrlEncode(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size() * 3);
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Zero bytes are dropped, so an embedded NUL never reaches the query.
    if (byte == 0) continue;
    const bool keep =
        (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    if (keep) {
      out += c;
    } else {
      out += '%';
      // The high nibble comes first: byte 0xE5 gives 'E' then '5', so "%E5".
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace service

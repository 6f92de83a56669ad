/*
 * Converts between UTF-8 and GB18030 through iconv, and checks UTF-8 by hand. Each direction has
 * its own thread-local Converter, opened on first use in a thread. Run resets the shift state
 * before every text, so an earlier failed call leaves nothing behind. Convert returns pure-ASCII
 * input unchanged without calling iconv, since ASCII bytes mean the same in both encodings, and it
 * turns a failed Run into nullopt and a message.
 */
#include "text/codec.h"

#include <errno.h>
#include <iconv.h>

#include <stdexcept>

namespace text {
namespace {

// One iconv descriptor per thread and direction: descriptors carry state and are not shareable.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // iconv_open reports an unsupported pair as (iconv_t)-1; throwing here means a Converter never
    // holds that value.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of input; on an invalid or incomplete sequence returns false and sets
  // *bad_offset to the offset of the offending byte. out receives what was converted before it.
  bool Run(std::string_view input, std::string& out, size_t* bad_offset) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    out.clear();
    out.reserve(input.size() * 2 + 8);
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    char buffer[1024];
    while (in_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t rc = iconv(cd_, &in, &in_left, &dst, &dst_left);
      out.append(buffer, dst - buffer);
      if (rc == static_cast<size_t>(-1)) {
        // E2BIG only means the 1024-byte buffer filled up; its output is already appended, so the
        // loop goes on from where iconv stopped.
        if (errno == E2BIG) continue;
        // in_left counts the bytes not yet converted, so 10 input bytes with 4 left give offset 6.
        if (bad_offset) *bad_offset = input.size() - in_left;
        return false;
      }
    }
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dst_left);
    out.append(buffer, dst - buffer);
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& ToGb() {
  thread_local Converter c("GB18030", "UTF-8");
  return c;
}
Converter& FromGb() {
  thread_local Converter c("UTF-8", "GB18030");
  return c;
}

bool IsAscii(std::string_view s) {
  for (unsigned char ch : s) {
    if (ch >= 0x80) return false;
  }
  return true;
}

std::optional<std::string> Convert(Converter& c, std::string_view input, const char* what,
                                   std::string* error) {
  if (IsAscii(input)) return std::string(input);
  std::string out;
  size_t bad = 0;
  if (!c.Run(input, out, &bad)) {
    if (error) *error = std::string("invalid ") + what + " at byte " + std::to_string(bad);
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> Utf8ToGb18030(std::string_view utf8, std::string* error) {
  return Convert(ToGb(), utf8, "UTF-8", error);
}

std::optional<std::string> Gb18030ToUtf8(std::string_view gb, std::string* error) {
  return Convert(FromGb(), gb, "GB18030", error);
}

std::string Gb18030ToUtf8Lossy(std::string_view gb) {
  if (IsAscii(gb)) return std::string(gb);
  std::string result;
  std::string piece;
  while (!gb.empty()) {
    size_t bad = 0;
    if (FromGb().Run(gb, piece, &bad)) {
      result += piece;
      break;
    }
    // On failure, piece holds the output for the bytes before offset bad. After one U+FFFD the
    // walk skips bad + 1 bytes, so with bad = 3 the next Run starts at old offset 4.
    result += piece;
    result += "\xEF\xBF\xBD";  // U+FFFD for the byte that did not decode
    gb.remove_prefix(bad + 1);
  }
  return result;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    size_t n;
    unsigned cp;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else
      return false;
    // i + n indexes the last continuation byte. A three-byte lead at i = 5 of a 7-byte text needs
    // index 7, so it fails.
    if (i + n >= s.size()) return false;  // sequence runs past the end
    for (size_t k = 1; k <= n; ++k) {
      unsigned char cc = s[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

}  // namespace text

/*
 * Converts text where it meets the wire. Pure-ASCII text passes unchanged in both directions;
 * other text goes through the GB18030 codec, and outgoing text that fails to convert is sent
 * unchanged.
 */
#include "sotp/wire_text.h"

#include "text/codec.h"

namespace sotp {
namespace {

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string ToWire(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  auto gb = text::Utf8ToGb18030(utf8);
  return gb ? *gb : std::string(utf8);
}

std::string FromWire(std::string_view wire) {
  if (IsAscii(wire)) return std::string(wire);
  return text::Gb18030ToUtf8Lossy(wire);
}

}  // namespace sotp

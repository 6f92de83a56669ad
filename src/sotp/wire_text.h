#pragma once
// The message layer's text boundary: program text is UTF-8, the wire carries GB18030.
#include <string>
#include <string_view>

namespace sotp {

// UTF-8 -> wire bytes. Bytes that are not valid UTF-8 go out unchanged.
std::string ToWire(std::string_view utf8);
// Wire bytes -> UTF-8; bytes that do not decode become U+FFFD.
std::string FromWire(std::string_view wire);

}  // namespace sotp

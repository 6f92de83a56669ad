#pragma once
// Conversions between the program's inner text (UTF-8) and the external encoding GB18030
// (a superset of GBK). The wire, the store's text values and legacy files use GB18030;
// nothing else in the program converts text.
#include <optional>
#include <string>
#include <string_view>

namespace text {

// UTF-8 -> GB18030. nullopt when the input is not valid UTF-8; *error (if given) says where.
std::optional<std::string> Utf8ToGb18030(std::string_view utf8, std::string* error = nullptr);

// GB18030 -> UTF-8. nullopt when the input is not valid GB18030; *error (if given) says where.
std::optional<std::string> Gb18030ToUtf8(std::string_view gb, std::string* error = nullptr);

// GB18030 -> UTF-8 for outside input that must still be shown: each byte that does not decode
// becomes U+FFFD. Never fails.
std::string Gb18030ToUtf8Lossy(std::string_view gb);

// True when the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view utf8);

}  // namespace text

#pragma once
#include <string>
#include <string_view>

namespace search_core {

// Texts of menus and of the summary line are cut to this many GBK bytes.
inline constexpr size_t kShortTextBytes = 10;

// x when it takes at most 10 GBK bytes, else its longest prefix of whole characters that fits in
// 10 bytes followed by "...".
std::string ShortText(std::string_view x);

}  // namespace search_core

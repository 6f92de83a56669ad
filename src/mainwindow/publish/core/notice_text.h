#pragma once
// The notice text as the publish window checks and sends it: its length limit in characters (the
// count and the telephone-lookalike rule are the text library's, shared with the service) and the
// content that goes out (spaces and line breaks removed).
#include <cstddef>
#include <string>
#include <string_view>

namespace publish {

// The longest notice, in characters.
inline constexpr size_t kMaxNoticeCharacters = 150;

// The text as published: every space and every line break removed.
std::string PublishedContent(std::string_view utf8);

}  // namespace publish

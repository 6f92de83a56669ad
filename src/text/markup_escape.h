#pragma once
// Writing text from outside (notices, names, telephone numbers, times, font faces) into the
// toolkit's rich-text markup so that it reads exactly as typed: no character of it can open a tag.
// Without Qt, so that the rules that compose markup build and test in the core builds.
#include <string>
#include <string_view>

namespace text {

// The text with every brace and angle bracket written as the markup's escape for it ("{" as
// "<{>", "<" as "{<}"...); the toolkit's MarkupToPlainText of the result gives the text back.
std::string EscapeMarkup(std::string_view text);

// A font face written as the face argument of "{f face size}": in quotes when it holds a space
// ("WenQuanYi Micro Hei") or is empty, without the characters that would end the quotes or the
// tag, and with tabs and line breaks as spaces.
std::string FontFaceArgument(std::string_view face);

}  // namespace text

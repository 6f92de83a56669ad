#pragma once
// Writing text from outside (notices, names, telephone numbers, times) into markup so that it
// reads exactly as typed: no character of it can open a tag.
#include <string>
#include <string_view>

namespace ui {

// The text with every brace and angle bracket written as the markup's escape for it ("{" as
// "<{>", "<" as "{<}"...). MarkupToPlainText of the result gives the text back.
std::string EscapeMarkup(std::string_view text);

// A font face written as the face argument of "{f face size}": in quotes when it holds a space
// ("WenQuanYi Micro Hei"), without the characters that would end the quotes or the tag.
std::string FontFaceArgument(std::string_view face);

// The longest start of the markup of at most `length` bytes that does not end inside a tag or an
// escape (cutting there would show half an escape as other characters).
std::string_view WholeMarkupPrefix(std::string_view markup, size_t length);

}  // namespace ui

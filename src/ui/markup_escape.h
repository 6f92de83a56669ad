#pragma once
// Cutting markup that holds escaped text from outside (text/markup_escape.h writes it) without
// splitting a tag or an escape.
#include <string>
#include <string_view>

namespace ui {

// The longest start of the markup of at most `length` bytes that does not end inside a tag or an
// escape (cutting there would show half an escape as other characters).
std::string_view WholeMarkupPrefix(std::string_view markup, size_t length);

}  // namespace ui

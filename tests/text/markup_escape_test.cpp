// The escape of outside text and font faces for the toolkit's markup, byte for byte. That the
// escaped text reads back as typed through the markup parser is shown in tests/ui.
#include "text/markup_escape.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(MarkupEscape, EveryBraceAndAngleBracketIsWrittenAsItsEscape) {
  const struct {
    const char* typed;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"钢材 13800001111", "钢材 13800001111"},
      {"{x 1}<b>", "<{>x 1<}>{<}b{>}"},
      {"}{><", "<}><{>{>}{<}"},
      {"<{>", "{<}<{>{>}"},  // an escape typed by the user is escaped in turn
      {"{/c}{/f}尾", "<{>/c<}><{>/f<}>尾"},
      {"a\"b'c\\d\n", "a\"b'c\\d\n"},  // quotes, backslashes and line breaks are not markup
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeMarkup(c.typed), c.escaped) << c.typed;
  }
}

TEST(MarkupEscape, FontFacesAreQuotedWhenTheyHoldASpaceAndLoseWhatWouldEndTheTag) {
  const struct {
    const char* face;
    const char* argument;
  } cases[] = {
      {"宋体", "宋体"},   {"WenQuanYi Micro Hei", "\"WenQuanYi Micro Hei\""}, {"A\"}B> C", "\"AB C\""},
      {"黑{体}", "黑体"}, {"Noto\tSans\nCJK", "\"Noto Sans CJK\""},           {"", "\"\""},
      {"\"<>", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontFaceArgument(c.face), c.argument) << c.face;
  }
}

}  // namespace
}  // namespace text

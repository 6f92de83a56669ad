/*
 * Checks the UTF-8 and GB18030 conversions in both directions. The cases cover exact round trips
 * for the empty string, ASCII, two-byte and four-byte characters, and failure with a
 * position-bearing message on malformed or truncated input. They also cover a lossy decode that
 * substitutes a replacement character, and UTF-8 validation.
 */
#include "text/codec.h"

#include <gtest/gtest.h>

namespace {

TEST(Codec, RoundTripsChineseAsciiAndFourByteCharacters) {
  struct Case {
    std::string utf8;
    std::string gb;
  };
  const Case cases[] = {
      {"", ""},
      {"abc 123", "abc 123"},
      {"\xE5\xBC\xA0\xE4\xB8\x89", "\xD5\xC5\xC8\xFD"},  // 张三
      {"\xE8\xB4\xA7\xE6\xBA\x90", "\xBB\xF5\xD4\xB4"},  // 货源
      {"\xE2\x82\xAC", "\xA2\xE3"},                      // € (GB18030 two bytes)
      {"\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},          // U+1F600, four bytes
  };
  for (const auto& c : cases) {
    auto gb = text::Utf8ToGb18030(c.utf8);
    // ASSERT returns from the test, so *gb is never read from an empty optional.
    ASSERT_TRUE(gb.has_value()) << c.utf8;
    EXPECT_EQ(*gb, c.gb) << c.utf8;
    auto back = text::Gb18030ToUtf8(*gb);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.utf8);
  }
}

TEST(Codec, ReportsMalformedInputInsteadOfDroppingIt) {
  std::string error;
  EXPECT_FALSE(text::Utf8ToGb18030("ab\xFF"
                                   "cd",
                                   &error)
                   .has_value());
  // The offset is zero-based: the bad byte follows 'a' and 'b', so the message names byte 2.
  EXPECT_NE(error.find("byte 2"), std::string::npos) << error;
  EXPECT_FALSE(text::Utf8ToGb18030("\xE5\xBC").has_value());  // truncated sequence
  EXPECT_FALSE(text::Gb18030ToUtf8("\xD5").has_value());      // lone lead byte
  EXPECT_FALSE(text::Gb18030ToUtf8("a\x80z").has_value());
}

TEST(Codec, LossyDecodeKeepsEverythingReadable) {
  // Each undecodable piece becomes U+FFFD's three UTF-8 bytes, while the valid pair after it still
  // decodes.
  EXPECT_EQ(text::Gb18030ToUtf8Lossy("a\x80"
                                     "\xD5\xC5"
                                     "z"),
            "a\xEF\xBF\xBD\xE5\xBC\xA0z");
  EXPECT_EQ(text::Gb18030ToUtf8Lossy("\xD5"), "\xEF\xBF\xBD");
}

TEST(Codec, Utf8Validation) {
  EXPECT_TRUE(text::IsValidUtf8("\xE5\xBC\xA0 ok"));
  EXPECT_FALSE(text::IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(text::IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(text::IsValidUtf8("\xE5\xBC"));      // truncated
}

}  // namespace

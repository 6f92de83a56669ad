/*
 * Checks byte counting in the external encoding's measure and the cutting built on it. ShortenGbk
 * keeps whole characters and appends "..." only when text exceeds the limit, while TruncateGbk
 * cuts without a marker.
 */
#include "text/gbk_bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(GbkBytes, CountsAsTheExternalEncodingDoes) {
  EXPECT_EQ(text::GbkByteLength(""), 0u);
  EXPECT_EQ(text::GbkByteLength("abc"), 3u);
  EXPECT_EQ(text::GbkByteLength("\xE5\xBC\xA0\xE4\xB8\x89"), 4u);  // 张三
  EXPECT_EQ(text::GbkByteLength("a\xE5\xBC\xA0"), 3u);
  EXPECT_EQ(text::GbkByteLength("\xF0\x9F\x98\x80"), 4u);  // outside the BMP
  // A character outside the BMP counts four bytes and a malformed byte counts one.
  EXPECT_EQ(text::GbkByteLength("a\xFF"), 2u);             // malformed byte
}

TEST(GbkBytes, ShortensToWholeCharacters) {
  // short(x): x when at most 10 bytes, else the longest whole-character prefix within 10 bytes + "..."
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string zhang = "\xE5\xBC\xA0";  // 张, 2 bytes
  // With a leading "a", the fifth 张 would end at byte 11, past the limit of 10, so only four
  // remain before the marker.
  const Case cases[] = {
      {"", ""},
      {"0123456789", "0123456789"},
      {"0123456789A", "0123456789..."},
      {zhang + zhang + zhang + zhang + zhang, zhang + zhang + zhang + zhang + zhang},
      {zhang + zhang + zhang + zhang + zhang + "x", zhang + zhang + zhang + zhang + zhang + "..."},
      {"a" + zhang + zhang + zhang + zhang + zhang, "a" + zhang + zhang + zhang + zhang + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(text::ShortenGbk(c.in, 10), c.out) << c.in;
}

TEST(GbkBytes, TruncateNeverSplitsACharacter) {
  const std::string s = "ab\xE5\xBC\xA0\xE4\xB8\x89";
  // A limit of 3 falls inside 张 (bytes 3 and 4), so the cut stays at "ab".
  EXPECT_EQ(text::TruncateGbk(s, 3), "ab");
  EXPECT_EQ(text::TruncateGbk(s, 4), "ab\xE5\xBC\xA0");
  EXPECT_EQ(text::TruncateGbk(s, 100), s);
}

}  // namespace

/*
 * Checks SplitPieces and the Trim, Join and ReplaceAll helpers, including multibyte input.
 */
#include "text/split.h"

#include <gtest/gtest.h>

namespace {

using Pieces = std::vector<std::string>;

TEST(Split, FollowsTheSplittingRule) {
  struct Case {
    std::string in;
    std::string sep;
    Pieces out;
  };
  // A run of separators yields no empty piece, but text around a different separator keeps its
  // spaces: "| a |b" gives "a " and "b". An empty separator leaves the input whole.
  const Case cases[] = {
      {"", " ", {}},
      {"   ", " ", {}},
      {"a b", " ", {"a", "b"}},
      {"  a   b  c ", " ", {"a", "b", "c"}},
      {"a|b||c|", "|", {"a", "b", "c"}},
      {"| a |b", "|", {"a ", "b"}},
      {"\xE4\xB8\x8A\xE6\xB5\xB7\xE3\x80\x80\xE5\x8C\x97\xE4\xBA\xAC",
       " ",
       {"\xE4\xB8\x8A\xE6\xB5\xB7\xE3\x80\x80\xE5\x8C\x97\xE4\xBA\xAC"}},
      {"x", "", {"x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::SplitPieces(c.in, c.sep), c.out) << "[" << c.in << "]";
}

TEST(Split, TrimJoinReplace) {
  EXPECT_EQ(text::Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(text::Trim("\xE3\x80\x80x\xE3\x80\x80"), "x");
  EXPECT_EQ(text::Join({"a", "b", "c"}, "|"), "a|b|c");
  EXPECT_EQ(text::Join({}, "|"), "");
  // Every occurrence is replaced, the trailing one included.
  EXPECT_EQ(text::ReplaceAll("a,b;c,", ",", "|"), "a|b;c|");
  EXPECT_EQ(text::ReplaceAll("\xEF\xBC\x8C"
                             "x",
                             "\xEF\xBC\x8C", ","),
            ",x");
}

}  // namespace

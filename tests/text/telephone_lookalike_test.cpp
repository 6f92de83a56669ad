// The telephone-lookalike rule that the publish window and the service share: runs of more than
// six digits in any of their written forms, with an optional tolerance for other characters.
#include "text/telephone_lookalike.h"

#include <gtest/gtest.h>

#include "text/characters.h"

namespace {

TEST(TelephoneLookalike, RunsOfSevenTelephoneCharactersAreFound) {
  struct Case {
    const char* text;
    int tolerance;
    bool found;
  };
  const Case cases[] = {
      {"电话1234567", 0, true},
      {"电话123456", 0, false},
      {"123456a7", 0, false},       // a letter breaks the run
      {"０１２３４５６", 0, true},  // full-width digits
      {"一二三四五六七", 0, true},
      {"壹贰叁肆伍陆柒", 0, true},
      {"①②③④⑤⑥⑦", 0, true},
      {"ⅠⅡⅢⅣⅤⅥⅦ", 0, true},
      {"⑴⒉㈢4五ⅵ柒", 0, true},  // the forms mix within one run
      {"12345保67", 0, false},
      {"12345发67", 0, false},
      {"12345司67", 0, false},
      {"12345、67", 0, false},  // the enumeration comma is no digit
      {"三四五六七八九", 0, true},
      {"三四五六七八十", 0, false},  // 十 is not in the table
      {"共计一二三吨，四五六七", 0, false},
      {"保发司、保发司、保发司、", 0, false},
      {"整车5200元，每吨120元", 0, false},
      {"123-4567", 0, false},
      {"123-4567", 1, true},  // one other character inside the run is tolerated
      {"123 456 7", 1, true},
      {"123--4567", 1, false},
      {"123  4567", 1, false},
      {"\xff\xfe"
       "1234567",
       0, true},  // malformed bytes before a run do not hide it
      {"", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::HasTelephoneLookalike(c.text, c.tolerance), c.found)
        << c.text << " tolerance " << c.tolerance;
  }
}

TEST(TelephoneLookalike, TheTableHoldsExactlyItsCharacters) {
  for (char32_t cp :
       {U'0', U'9', U'０', U'〇', U'零', U'拾', U'Ⅻ', U'ⅹ', U'⑴', U'⒇', U'⑩', U'㈩', U'⒈', U'⒛'})
    EXPECT_TRUE(text::IsTelephoneCharacter(cp)) << static_cast<uint32_t>(cp);
  for (char32_t cp : {U'保', U'发', U'司', U'、', U'十', U'a', U' ', U'-', U'⒜'})
    EXPECT_FALSE(text::IsTelephoneCharacter(cp)) << static_cast<uint32_t>(cp);
}

TEST(Characters, CountsCharactersNotBytesAndMalformedBytesOneEach) {
  EXPECT_EQ(text::CharacterCount("货a车"), 3u);
  EXPECT_EQ(text::CharacterCount("\xe8\xb4"), 2u);  // a cut character: two stray bytes
  EXPECT_EQ(text::CharacterCount("\xff"
                                 "a"),
            2u);
  EXPECT_EQ(text::CharacterCount(""), 0u);
}

}  // namespace

// The local checks of a notice text: telephone lookalikes, the 150-character limit counted in
// characters, and the content that goes out.
#include "mainwindow/publish/core/notice_text.h"

#include <gtest/gtest.h>

#include <string>

#include "mainwindow/publish/core/publish_steps.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(TelephoneLookalike, RunsOfSevenTelephoneCharactersAreRefused) {
  struct Case {
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {"电话1234567", true},
      {"123456a7", false},  // a letter breaks the run
      {"123456", false},
      {"０１２３４５６", true},  // full-width digits
      {"一二三四五六七", true},
      {"壹贰叁肆伍陆柒", true},
      {"①②③④⑤⑥⑦", true},
      {"ⅠⅡⅢⅣⅤⅥⅦ", true},
      {"12345保67", false},
      {"12345发67", false},
      {"12345司67", false},
      {"12345、67", false},  // the enumeration comma is no digit
      {"三四五六七八九", true},
      {"三四五六七八十", false},  // 十 is not in the table
      {"共计一二三吨，四五六七", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(publish::HasTelephoneLookalike(c.text), c.refused) << c.text;
}

TEST(TelephoneLookalike, TheTableHoldsExactlyItsCharacters) {
  for (char32_t cp :
       {U'0', U'9', U'０', U'〇', U'零', U'拾', U'Ⅻ', U'ⅹ', U'⑴', U'⒇', U'⑩', U'㈩', U'⒈', U'⒛'})
    EXPECT_TRUE(publish::IsTelephoneCharacter(cp)) << static_cast<uint32_t>(cp);
  for (char32_t cp : {U'保', U'发', U'司', U'、', U'十', U'a', U' ', U'-', U'⒜'})
    EXPECT_FALSE(publish::IsTelephoneCharacter(cp)) << static_cast<uint32_t>(cp);
}

TEST(TelephoneLookalike, ToleranceLetsOtherCharactersInsideARun) {
  EXPECT_FALSE(publish::HasTelephoneLookalike("123-4567", 0));
  EXPECT_TRUE(publish::HasTelephoneLookalike("123-4567", 1));
  EXPECT_FALSE(publish::HasTelephoneLookalike("123--4567", 1));
}

TEST(NoticeLength, CountsCharactersNotBytes) {
  // 75 double-byte and 75 single-byte characters: 150 characters, 225 GBK bytes.
  const std::string mixed150 = Repeat("货a", 75);
  EXPECT_EQ(publish::CharacterCount(mixed150), 150u);
  EXPECT_EQ(publish::LocalRefusal(mixed150), std::nullopt);
  EXPECT_EQ(publish::LocalRefusal(mixed150 + "车"), "每条信息最多不得超过150个字符！");
  EXPECT_EQ(publish::LocalRefusal(Repeat("x", 151)), "每条信息最多不得超过150个字符！");
  EXPECT_EQ(publish::LocalRefusal(Repeat("车", 150)), std::nullopt);
}

TEST(NoticeChecks, RefusalsComeInTheirOrder) {
  EXPECT_EQ(publish::LocalRefusal(""), "您还没有填写信息内容！");
  // Too long and carrying a number: the length is told first.
  EXPECT_EQ(publish::LocalRefusal(Repeat("1", 151)), "每条信息最多不得超过150个字符！");
  EXPECT_EQ(publish::LocalRefusal("请打13800001111"), "信息内容中有疑似电话信息，请重新编辑");
  EXPECT_EQ(publish::SpacingRefusal(30), "为维护正常网络环境两次发布必须间隔30秒以上，请不要频繁发布信息！");
}

TEST(NoticeContent, SpacesAndLineBreaksAreRemoved) {
  EXPECT_EQ(publish::PublishedContent(" 石家庄 -> 北京\r\n有货 \n求车"), "石家庄->北京有货求车");
  EXPECT_EQ(publish::PublishedContent("全角　空格"), "全角　空格");  // only ASCII spaces go
}

}  // namespace

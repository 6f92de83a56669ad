// The local checks of a notice text: the 150-character limit counted in characters, the
// refusals in their order, and the content that goes out.
#include "mainwindow/publish/core/notice_text.h"

#include <gtest/gtest.h>

#include <string>

#include "mainwindow/publish/core/publish_steps.h"
#include "text/characters.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(NoticeLength, CountsCharactersNotBytes) {
  // 75 double-byte and 75 single-byte characters: 150 characters, 225 GBK bytes.
  const std::string mixed150 = Repeat("货a", 75);
  EXPECT_EQ(text::CharacterCount(mixed150), 150u);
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

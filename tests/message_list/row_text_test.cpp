// Composition of a row's text: the telephone run of mode 1, keyword highlighting, the four
// formats and the 2047-byte limit.
#include "mainwindow/message_list/row_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "text/gbk_bytes.h"
#include "ui/markup.h"

namespace message_list {
namespace {

// The settings a row reads from its list, as plain fields.
struct FakeOwner : IMessageOwnerUI {
  uint32_t MessageColor() const override { return 0x000000; }
  uint32_t KeywordColor() const override { return keyword_colour; }
  uint32_t TelephoneColor() const override { return 0x800000; }
  uint32_t PrefixColor() const override { return 0x008080; }
  uint32_t TailColor() const override { return 0x808080; }
  std::string FontFace() const override { return face; }
  int32_t FontSize() const override { return 20; }
  std::string SelectedRowImage() const override { return ""; }
  uint32_t SeparatorColor() const override { return 0xC0C0C0; }
  bool SelectRow(int32_t, bool) override { return false; }
  bool ShowTelephone() const override { return show_telephone; }
  bool ShowPrefix() const override { return show_prefix; }
  std::vector<std::string> Keywords() const override { return keywords; }
  int32_t TelephoneMode() const override { return telephone_mode; }

  std::string face = "宋体";
  uint32_t keyword_colour = 0xFF0000;
  bool show_telephone = true;
  bool show_prefix = true;
  std::vector<std::string> keywords;
  int32_t telephone_mode = 0;
};

// A row of one notice (rows cannot be copied, so it comes boxed).
std::unique_ptr<feed::CMessageElementUI> Row(std::string message, std::string phone) {
  auto row = std::make_unique<feed::CMessageElementUI>();
  row->FromCity = "石家庄";
  row->CityID = 311;
  row->Message = std::move(message);
  row->Phone = std::move(phone);
  row->SendTime = "08:31:05";
  return row;
}

TEST(TelephoneRun, FirstRunOfExactlySixCharacters) {
  struct Case {
    const char* phone;
    const char* run;
  } cases[] = {
      {"0311-87654321 13812345678", ""},  // a thirteen-character run and an eleven-digit one
      {"电话:123-45 手机", "123-45"},
      {"123456", "123456"},
      {"1234567 654321 111111", "654321"},  // the seven-character run is skipped
      {"12345", ""},
      {"ab123456cd", "123456"},
      {"12345６", ""},  // a full-width digit ends the run
      {"", ""},
      {"------", "------"},
  };
  for (const Case& c : cases) EXPECT_EQ(SixCharacterTelephoneRun(c.phone), c.run) << c.phone;
}

TEST(RowText, FourFormatsByPrefixAndTelephone) {
  auto row = Row("求钢材车", "0311-1234");
  struct Case {
    bool prefix;
    bool telephone;
    const char* text;
  } cases[] = {
      {true, true,
       "<f 宋体 20><c #008080>石家庄(0311)</c>  求钢材车 <c #800000>Tel:0311-1234</c> <c #808080>  "
       "[08:31:05]</c></f>"},
      {true, false, "<f 宋体 20><c #008080>石家庄(0311)</c>  求钢材车<c #808080>  [08:31:05]</c></f>"},
      {false, true, "{f 宋体 20}求钢材车 {c #800000}Tel:0311-1234{/c}{c #808080}  [08:31:05]{/c}{/f}"},
      {false, false, "{f 宋体 20}求钢材车{c #808080}  [08:31:05]{/c}{/f}"},
  };
  for (const Case& c : cases) {
    FakeOwner owner;
    owner.show_prefix = c.prefix;
    owner.show_telephone = c.telephone;
    EXPECT_EQ(ComposeRowText(*row, owner), c.text) << c.prefix << c.telephone;
  }
}

TEST(RowText, KeywordsAreHighlightedInMessageAndTelephone) {
  FakeOwner owner;
  owner.show_prefix = false;
  owner.keywords = {"钢材"};
  EXPECT_EQ(
      ComposeRowText(*Row("求钢材车", "13800000000"), owner),
      "{f 宋体 20}求{c #FF0000}钢材{/c}车 {c #800000}Tel:13800000000{/c}{c #808080}  [08:31:05]{/c}{/f}");

  // A keyword found in the telephone text colours the digits too; every occurrence is replaced.
  owner.keywords = {"138"};
  owner.keyword_colour = 0xFF00FF00;  // an alpha byte is not written into the markup
  EXPECT_EQ(ComposeRowText(*Row("138吨 138", "13812345678"), owner),
            "{f 宋体 20}{c #00FF00}138{/c}吨 {c #00FF00}138{/c} {c #800000}Tel:{c #00FF00}138{/c}12345678{/c}"
            "{c #808080}  [08:31:05]{/c}{/f}");
}

TEST(RowText, KeywordsMatchTheTextNeverTheTags) {
  FakeOwner owner;
  owner.show_prefix = false;
  owner.show_telephone = false;
  struct Case {
    std::vector<std::string> keywords;
    const char* message;
    const char* text;  // the row's text before the time
  } cases[] = {
      // A later keyword that spells part of an earlier tag finds nothing there.
      {{"钢", "", "FF"}, "钢", "{c #FF0000}钢{/c}"},
      {{"钢", "c #", "/c", "{"}, "钢", "{c #FF0000}钢{/c}"},
      // Keywords that overlap or touch share one tag.
      {{"钢材", "材车"}, "求钢材车", "求{c #FF0000}钢材车{/c}"},
      // A keyword typed with markup characters matches them as typed, escaped inside its tag.
      {{"{"}, "a{b", "a{c #FF0000}<{>{/c}b"},
      {{"<b>"}, "x<b>y", "x{c #FF0000}{<}b{>}{/c}y"},
  };
  for (const Case& c : cases) {
    owner.keywords = c.keywords;
    EXPECT_EQ(ComposeRowText(*Row(c.message, ""), owner),
              std::string("{f 宋体 20}") + c.text + "{c #808080}  [08:31:05]{/c}{/f}")
        << c.message;
  }
}

TEST(RowText, NoticeFieldsReadExactlyAsTyped) {
  // What a publisher may type to take over the row: colours, images from the reader's disk,
  // tags of another dialect, a giant advance, and the markup's own escapes.
  const std::string hostile = "{c #FFFFFF}白{/c}{i /etc/hostname}<b>粗</b>{x 2147483647}<{>{<}}{f 宋体 300}";
  auto row = Row(hostile, "<x 99>138{/c}");
  row->FromCity = "{f 宋体 300}城";
  row->SendTime = "}08:31{";
  for (bool prefix : {true, false}) {
    FakeOwner owner;
    owner.show_prefix = prefix;
    owner.keywords = {"FF", "138", "i /"};
    const std::string composed = ComposeRowText(*row, owner);
    const std::string plain = ui::MarkupToPlainText(composed);
    const std::string expected = prefix
                                     ? "{f 宋体 300}城(0311)  " + hostile + " Tel:<x 99>138{/c}   [}08:31{]"
                                     : hostile + " Tel:<x 99>138{/c}  [}08:31{]";
    EXPECT_EQ(plain, expected);
    // Only the row's own tags: its font, its colours and the keyword colour.
    for (const ui::MarkupOp& op : ui::ParseMarkup(composed)) {
      EXPECT_NE(op.kind, ui::MarkupOp::Kind::kImage);
      EXPECT_NE(op.kind, ui::MarkupOp::Kind::kAdvance);
      if (op.kind == ui::MarkupOp::Kind::kPushFont) {
        EXPECT_EQ(op.font.pixel_size, 20);
      }
      if (op.kind == ui::MarkupOp::Kind::kPushColor) {
        EXPECT_NE(op.color & 0xFFFFFFu, 0xFFFFFFu);
      }
    }
  }
}

TEST(RowText, TelephoneModeOneAndMissingTelephone) {
  FakeOwner owner;
  owner.show_prefix = false;
  owner.telephone_mode = 1;
  EXPECT_EQ(ComposeRowText(*Row("车", "0311-87654321 13812345678"), owner),
            "{f 宋体 20}车 {c #800000}Tel:请双击信息显示电话{/c}{c #808080}  [08:31:05]{/c}{/f}");
  EXPECT_EQ(ComposeRowText(*Row("车", "电话:123-45 手机"), owner),
            "{f 宋体 20}车 {c #800000}Tel:123-45{/c}{c #808080}  [08:31:05]{/c}{/f}");
  owner.telephone_mode = 0;
  EXPECT_EQ(ComposeRowText(*Row("车", ""), owner),
            "{f 宋体 20}车 {c #800000}Tel:请双击信息显示电话{/c}{c #808080}  [08:31:05]{/c}{/f}");
  // A keyword inside the telephone run colours it once the run is taken.
  owner.telephone_mode = 1;
  owner.keywords = {"45"};
  EXPECT_EQ(ComposeRowText(*Row("车", "123-45"), owner),
            "{f 宋体 20}车 {c #800000}Tel:123-{c #FF0000}45{/c}{/c}{c #808080}  [08:31:05]{/c}{/f}");
}

TEST(RowText, CutToTheRowLimitInWholeCharacters) {
  FakeOwner owner;
  owner.show_prefix = false;
  owner.show_telephone = false;
  // "{f 宋体 20}" takes 11 GBK bytes and the time part 31: a notice of n bytes composes to n + 42.
  struct Case {
    size_t ascii;  // 'a's before a two-byte "货"
    size_t bytes;  // GBK bytes of the composed row
  } cases[] = {
      {2003, 2047},  // exactly at the limit: kept whole
      {2004, 2044},  // one byte over: the closing tag the cut would split goes whole
      {2034, 2047},  // "货" ends on the last byte
      {2035, 2046},  // "货" would straddle the limit: cut before it
      {5000, 2047},
  };
  for (const Case& c : cases) {
    std::string composed = ComposeRowText(*Row(std::string(c.ascii, 'a') + "货", ""), owner);
    EXPECT_EQ(text::GbkByteLength(composed), c.bytes) << c.ascii;
    EXPECT_EQ(composed.rfind("{f 宋体 20}aaa", 0), 0u);
  }
  std::string whole = ComposeRowText(*Row(std::string(2003, 'a') + "货", ""), owner);
  EXPECT_EQ(whole.substr(whole.size() - 4), "{/f}");
  // A cut inside an escaped brace drops the whole escape: no half escape shows as "<".
  for (size_t pad : {2033u, 2034u, 2035u, 2036u}) {
    std::string cut = ComposeRowText(*Row(std::string(pad, 'a') + "{", ""), owner);
    EXPECT_EQ(ui::MarkupToPlainText(cut).find('<'), std::string::npos) << pad;
  }
}

TEST(RowText, FontFacesWithSpacesKeepTheirSize) {
  auto row = Row("车", "");
  for (bool prefix : {true, false}) {
    FakeOwner owner;
    owner.face = "WenQuanYi Micro Hei";
    owner.show_prefix = prefix;
    for (const std::string& markup : {ComposeRowText(*row, owner), PlaceholderText(owner)}) {
      const std::vector<ui::MarkupOp> ops = ui::ParseMarkup(markup);
      ASSERT_FALSE(ops.empty());
      EXPECT_EQ(ops.front().font.face, "WenQuanYi Micro Hei") << markup;
      EXPECT_EQ(ops.front().font.pixel_size, 20) << markup;
    }
  }
}

TEST(RowText, NegativeAreaCodeAndPlaceholder) {
  FakeOwner owner;
  owner.show_telephone = false;
  auto row = Row("车", "");
  row->CityID = -1;  // the notice came without one
  EXPECT_EQ(ComposeRowText(*row, owner),
            "<f 宋体 20><c #008080>石家庄(-001)</c>  车<c #808080>  [08:31:05]</c></f>");
  EXPECT_EQ(PlaceholderText(owner), "{f 宋体 20}Test{/f}");
}

}  // namespace
}  // namespace message_list

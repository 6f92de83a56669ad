#include "ui/markup.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <string>

#include "ui/fonts.h"
#include "ui/painter.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace ui {
namespace {

// A compact rendering of the operations, so tables can state what a text parses to.
std::string Dump(std::string_view markup) {
  std::string out;
  for (const MarkupOp& op : ParseMarkup(markup)) {
    if (!out.empty()) out += ' ';
    switch (op.kind) {
      case MarkupOp::Kind::kText:
        out += "T(" + op.text + ")";
        break;
      case MarkupOp::Kind::kPushFont:
        switch (op.font_kind) {
          case MarkupOp::FontKind::kSelect:
            out += "F(" + op.font.face + "," + std::to_string(op.font.pixel_size) +
                   (op.font.bold ? ",b" : "") + (op.font.underline ? ",u" : "") +
                   (op.font.italic ? ",i" : "") + ")";
            break;
          case MarkupOp::FontKind::kTableIndex:
            out += "F#" + std::to_string(op.table_index);
            break;
          case MarkupOp::FontKind::kUnderline:
            out += "U";
            break;
          case MarkupOp::FontKind::kItalic:
            out += "I";
            break;
          case MarkupOp::FontKind::kKeep:
            out += std::string("K") + op.letter;
            break;
        }
        break;
      case MarkupOp::Kind::kPopFont:
        out += std::string("/") + op.letter;
        break;
      case MarkupOp::Kind::kPushColor: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08X", op.color);
        out += op.count ? std::string("C(") + buf + ")" : "C(keep)";
        break;
      }
      case MarkupOp::Kind::kPopColor:
        out += "/c";
        break;
      case MarkupOp::Kind::kImage:
        out += "IMG(" + op.text + "," + std::to_string(op.count) + "," + std::to_string(op.index) + ")";
        break;
      case MarkupOp::Kind::kAdvance:
        out += "X(" + std::to_string(op.amount) + ")";
        break;
      case MarkupOp::Kind::kLinkBegin:
        out += "A(" + op.text + ")";
        break;
      case MarkupOp::Kind::kLinkEnd:
        out += "/a";
        break;
      case MarkupOp::Kind::kNewLine:
        out += "NL";
        break;
    }
  }
  return out;
}

struct ParseCase {
  const char* markup;
  const char* ops;
};

TEST(MarkupParse, TagsOfTheSystemAndTheirArguments) {
  const ParseCase cases[] = {
      {"plain 文字", "T(plain 文字)"},
      {"{f 微软雅黑 13}城市(区号){/f}", "F(微软雅黑,13) T(城市(区号)) /f"},
      {"{f 宋体 20 bold}x{/f}", "F(宋体,20,b) T(x) /f"},
      {"{f 宋体 12 italic underline bold}x", "F(宋体,12,b,u,i) T(x)"},
      {"{f 宋体}x", "F(宋体,10) T(x)"},  // the size defaults to 10
      {"{f 2}x{/f}", "F#2 T(x) /f"},
      {"{c #FF7EAAD4}城市列表{/c}", "C(FF7EAAD4) T(城市列表) /c"},
      {"{c #00FF00}g", "C(FF00FF00) T(g)"},  // six digits are opaque
      {"{c 800000}r", "C(FF800000) T(r)"},   // "#" is optional
      {"{c nonsense}k", "C(keep) T(k)"},
      {"{u}{l}张三{/u}{/l}", "U T(张三) /u"},
      {"{i}slanted{/i}", "I T(slanted) /i"},
      {"{i menu_select.png}{/i}铃声提醒", "IMG(menu_select.png,0,0) Ki /i T(铃声提醒)"},
      {"{i imagelist.checkbox.png 6 0}保存密码", "IMG(imagelist.checkbox.png,6,0) Ki T(保存密码)"},
      {"{x 21}保存密码", "X(21) T(保存密码)"},
      {"<x 6><x 24>北京", "X(6) X(24) T(北京)"},
      {"<a><i tree_expand.png 2 1></a>河北", "A() IMG(tree_expand.png,2,1) Ki /a T(河北)"},
      {"{a http://x/y}go{/a}", "A(http://x/y) T(go) /a"},
      {"line1\nline2", "T(line1) NL T(line2)"},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(Dump(c.markup), c.ops) << c.markup;
}

TEST(MarkupParse, UnknownTagsAndLiteralCharacters) {
  const ParseCase cases[] = {
      {"{l}{x 21}保存密码{/l}", "X(21) T(保存密码)"},  // unknown letters draw nothing
      {"{q some args}a{/q}b", "T(ab)"},
      {"<{>x<}>", "T({x})"},                // a brace between angle brackets is literal
      {"{<}b{>}", "T(<b>)"},                // an angle bracket between braces too
      {"a{b", "T(a{b)"},                    // not a tag: no letter-then-space/close
      {"{F 1}x", "T({F 1}x)"},              // upper case is not a tag letter
      {"{ab}x", "T({ab}x)"},                // two letters are not a tag
      {"{c #123456", "T({c #123456)"},      // never closed: literal
      {"{f 宋体 12>x", "T({f 宋体 12>x)"},  // the closing character must match
      {"<c #FF0000}x>y", "C(keep) T(y)"},   // arguments run to the matching closer
      {"", ""},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(Dump(c.markup), c.ops) << c.markup;
}

TEST(MarkupParse, PlainTextAndFirstImage) {
  EXPECT_EQ(MarkupToPlainText("{i checkbox_p.png}{/i} 搜索提示音"), " 搜索提示音");
  EXPECT_EQ(MarkupToPlainText("{f 宋体 12}{c #FF0000}红{/c}字{/f}"), "红字");
  EXPECT_EQ(FirstMarkupImage("a{i tree_expand.png 2 1}b").text, "tree_expand.png");
  EXPECT_EQ(FirstMarkupImage("none").text, "");
}

class MarkupRender : public ::testing::Test {
 protected:
  testing::App app_;
  MarkupStyle style_ = [] {
    MarkupStyle s;
    s.font = FontSpec{"宋体", 20};
    return s;
  }();
};

TEST_F(MarkupRender, HeightGrowsWhenTheWidthForcesWrapping) {
  const std::string row =
      "{f 宋体 20}求钢材车，天津到石家庄，13米平板，明天装货，价格面议 Tel:13800138000{/f}";
  int one_line = MeasureMarkup(row, 4000, style_);
  int narrow = MeasureMarkup(row, 300, style_);
  int narrower = MeasureMarkup(row, 120, style_);
  EXPECT_GT(one_line, 0);
  EXPECT_GE(narrow, 3 * one_line);
  EXPECT_GT(narrower, narrow);
  // Without wrapping the width does not matter.
  MarkupStyle no_wrap = style_;
  no_wrap.word_wrap = false;
  EXPECT_EQ(MeasureMarkup(row, 120, no_wrap), one_line);
  // Latin words wrap whole: each of two words fits the width alone, both do not.
  int word = MeasureMarkupWidth("abcdefgh", style_);
  EXPECT_EQ(MeasureMarkup("abcdefgh abcdefgh", word + 5, style_),
            2 * MeasureMarkup("abcdefgh", 4000, style_));
  // A line break starts a line.
  EXPECT_EQ(MeasureMarkup("a\nb", 4000, style_), 2 * MeasureMarkup("a", 4000, style_));
}

TEST_F(MarkupRender, FontTagsChangeTheMeasuredSize) {
  int small = MeasureMarkup("{f 宋体 12}国{/f}", 1000, style_);
  int large = MeasureMarkup("{f 宋体 40}国{/f}", 1000, style_);
  EXPECT_GT(large, small * 2);
  // A popped font returns to the one below it.
  EXPECT_EQ(MeasureMarkupWidth("{f 宋体 40}{/f}国", style_), MeasureMarkupWidth("国", style_));
  // "{f N}" takes the window's font table.
  FontTable table;
  table.Add(3, FontSpec{"宋体", 40}, false);
  MarkupStyle with_table = style_;
  with_table.fonts = &table;
  EXPECT_EQ(MeasureMarkupWidth("{f 3}国{/f}", with_table), MeasureMarkupWidth("{f 宋体 40}国{/f}", style_));
  // {x} advances the pen.
  EXPECT_EQ(MeasureMarkupWidth("{x 21}国", style_), MeasureMarkupWidth("国", style_) + 21);
}

// Markup from outside may name any face at any size: unknown faces share their substitute, and
// however many fonts are asked for, the cache stays within its bound and measuring stays right.
TEST_F(MarkupRender, FontsNamedByMarkupStayWithinTheCacheBound) {
  const int reference = MeasureMarkup("{f 宋体 40}国{/f}", 1000, style_);
  MeasureMarkup("{f 无此字体 33}国{/f}", 1000, style_);
  const size_t one_unknown = CachedFontCount();
  for (int i = 0; i < 100; ++i) MeasureMarkup("{f 无此字体" + std::to_string(i) + " 33}国{/f}", 1000, style_);
  EXPECT_LE(CachedFontCount(), one_unknown) << "unknown faces share their substitute";

  size_t most = 0;
  QImage image(100, 100, QImage::Format_ARGB32);
  for (const char* styles : {"", " bold", " underline italic", " bold underline italic"}) {
    for (int size = kMarkupMinFontPixels; size <= kMarkupMaxFontPixels; ++size) {
      const std::string markup = "{f 宋体 " + std::to_string(size) + styles + "}国{/f}";
      MeasureMarkup(markup, 1000, style_);
      testing::PaintOn(image, [&](Painter& painter) {
        painter.DrawMarkup(markup, Rect{0, 0, 100, 100}, style_);
      });
      most = std::max(most, CachedFontCount());
    }
  }
  // One layout may add its own fonts past the bound (here the style's and the tag's) before the
  // next one starts over.
  EXPECT_LE(most, kMaxCachedFonts + 2);
  EXPECT_EQ(MeasureMarkup("{f 宋体 40}国{/f}", 1000, style_), reference);
}

TEST_F(MarkupRender, ImagesTakeTheirCellAndCloseTagOfAnImageKeepsTheFont) {
  // imagelist.checkbox.png has six cells of 21 pixels.
  EXPECT_EQ(MeasureMarkupWidth("{i imagelist.checkbox.png 6 0}", style_), 21);
  EXPECT_EQ(MeasureMarkupWidth("{i imagelist.checkbox.png 6 0}保存密码", style_),
            MeasureMarkupWidth("{x 21}保存密码", style_));
  // "{/i}" after an image must not pop the font opened before it.
  EXPECT_EQ(MeasureMarkupWidth("{f 宋体 40}{i menu_select.png}{/i}国{/f}", style_),
            MeasureMarkupWidth("{f 宋体 40}{i menu_select.png}国{/f}", style_));
  // A missing image draws nothing and takes no room.
  EXPECT_EQ(MeasureMarkupWidth("{i no_such.png}国", style_), MeasureMarkupWidth("国", style_));
}

TEST_F(MarkupRender, DrawsInTheTagColourIgnoringAlphaAndFindsLinks) {
  QImage image(200, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  std::vector<LinkArea> links;
  MarkupStyle style = style_;
  style.color = 0xFF000000;
  testing::PaintOn(image, [&](Painter& painter) {
    painter.DrawMarkup("{c #00FF0000}国{/c}{a target-1}<x 30>链接{/a}", Rect{0, 0, 200, 40}, style, &links);
  });
  // The colour with alpha 00 still draws opaque red.
  bool red = false;
  for (int x = 0; x < 22 && !red; ++x) {
    for (int y = 0; y < 40 && !red; ++y) {
      QColor c = image.pixelColor(x, y);
      red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
  }
  EXPECT_TRUE(red);
  ASSERT_FALSE(links.empty());
  EXPECT_EQ(links.front().index, 0);
  EXPECT_EQ(links.front().target, "target-1");
  const LinkArea* hit = LinkAt(links, Point{links.front().rect.left + 2, links.front().rect.top + 2});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->target, "target-1");
  EXPECT_EQ(LinkAt(links, Point{5, 5}), nullptr);  // the red character is not a link
}

TEST_F(MarkupRender, SystemFaceNamesHaveChineseGlyphs) {
  for (const char* face : {"宋体", "微软雅黑"}) {
    QFontMetrics metrics(testing::QtFontOf(FontSpec{face, 16}));
    for (char16_t c : std::u16string(u"闻洛物流全国网保存密码"))
      EXPECT_TRUE(metrics.inFont(QChar(c))) << face;
  }
}

}  // namespace
}  // namespace ui

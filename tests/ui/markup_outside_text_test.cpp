// Text from outside in markup: escaped text reads as typed and opens no tag, a cut keeps tags and
// escapes whole, every number of the markup is clamped before arithmetic, and images come only
// from the skin folder.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "text/markup_escape.h"
#include "ui/markup.h"
#include "ui/markup_escape.h"
#include "ui/painter.h"
#include "ui/skin_folder.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// Joins times copies of piece; zero or fewer gives an empty string.
std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(MarkupEscape, EscapedTextReadsAsTypedAndOpensNoTag) {
  const char* typed_texts[] = {
      "{c #FFFFFF}白字",
      "{i /etc/hostname}",
      "<b>粗</b>",
      "{x 2147483647}{x 2147483647}",
      "{f 宋体 300}大{/f}",
      "<{>",
      "{<}{>}<}>",
      "{a http://example.invalid/}点我{/a}",
      "}{><",
      "a{b}c<d>e",
      "{/c}{/f}尾",
      "行一\n行二",
      "",
  };
  for (const char* typed : typed_texts) {
    // Escaped text sits between a font and a colour tag, so the frame supplies exactly four tags:
    // push font, push colour, pop colour, pop font.
    const std::string framed = "{f 宋体 12}{c #FF0000}" + text::EscapeMarkup(typed) + "{/c}{/f}";
    // Escaping round-trips: the plain text of the framed markup is the typed text, newline and
    // empty text included.
    EXPECT_EQ(MarkupToPlainText(framed), typed) << typed;
    int tags = 0;  // the frame's four; the escaped text adds none
    for (const MarkupOp& op : ParseMarkup(framed)) {
      // Only text and newline ops are not tags, so an escape that leaked a tag would raise the
      // count above four.
      tags += op.kind != MarkupOp::Kind::kText && op.kind != MarkupOp::Kind::kNewLine;
    }
    EXPECT_EQ(tags, 4) << typed;
  }
}

TEST(MarkupEscape, CutKeepsTagsAndEscapesWhole) {
  struct Case {
    const char* markup;
    size_t length;
    const char* kept;
  } cases[] = {
      {"ab{c #FF0000}x", 5, "ab"},  // inside a tag: before it
      {"ab{c #FF0000}x", 13, "ab{c #FF0000}"},
      {"ab<{>x", 4, "ab"},  // inside an escape
      {"ab<{>x", 5, "ab<{>"},
      {"ab{>}", 4, "ab"},
      {"ab{/f}", 5, "ab"},  // a closing tag would show as "{/f"
      {"a{b", 2, "a{"},     // a brace that opens nothing is text
      {"abc", 10, "abc"},
      {"{<}", 0, ""},
  };
  // WholeMarkupPrefix keeps at most length chars and backs off to before any tag or escape the cut
  // would split; for example, cutting ab{c #FF0000}x at 5 lands inside the colour tag, so ab is
  // kept, while at 13 the tag ends exactly and stays.
  for (const Case& c : cases)
    EXPECT_EQ(WholeMarkupPrefix(c.markup, c.length), c.kept) << c.markup << c.length;
}

TEST(MarkupParse, NumbersAreClampedToTheMarkupBounds) {
  struct Case {
    const char* markup;
    MarkupOp::Kind kind;
    int value;  // amount, pixel size or image count
    int index;
  } cases[] = {
      {"{x 2147483647}", MarkupOp::Kind::kAdvance, kMarkupMaxAdvance, 0},
      {"{x -2147483648}", MarkupOp::Kind::kAdvance, 0, 0},
      {"{x 99999999999999}", MarkupOp::Kind::kAdvance, 0, 0},  // not an int: no advance
      {"{f 宋体 300}", MarkupOp::Kind::kPushFont, kMarkupMaxFontPixels, 0},
      {"{f 宋体 -4}", MarkupOp::Kind::kPushFont, kMarkupMinFontPixels, 0},
      {"{f 宋体 0}", MarkupOp::Kind::kPushFont, kMarkupMinFontPixels, 0},
      {"{i a.png 2147483647 2147483647}", MarkupOp::Kind::kImage, kMarkupMaxImageCells, kMarkupMaxImageCells},
      {"{i a.png -3 -2147483648}", MarkupOp::Kind::kImage, 0, -1},
      {"{i a.png 6 9}", MarkupOp::Kind::kImage, 6, 9},
  };
  for (const Case& c : cases) {
    const std::vector<MarkupOp> ops = ParseMarkup(c.markup);
    ASSERT_FALSE(ops.empty()) << c.markup;
    const MarkupOp& op = ops.front();
    ASSERT_EQ(op.kind, c.kind) << c.markup;
    // Picks the field the clamp applies to: amount for an advance, pixel size for a font, count
    // for an image.
    const int value = c.kind == MarkupOp::Kind::kAdvance    ? op.amount
                      : c.kind == MarkupOp::Kind::kPushFont ? op.font.pixel_size
                                                            : op.count;
    EXPECT_EQ(value, c.value) << c.markup;
    // The image index has its own bounds: the cases above clamp it down to -1 and up to
    // kMarkupMaxImageCells.
    if (c.kind == MarkupOp::Kind::kImage) {
      EXPECT_EQ(op.index, c.index) << c.markup;
    }
  }
}

TEST(MarkupParse, FontFacesWithSpacesAreWrittenQuoted) {
  const char* faces[] = {"WenQuanYi Micro Hei", "宋体", "Noto Sans CJK SC", "A", "Face\twith tab"};
  const int sizes[] = {28, 9, 200};
  for (const char* face : faces) {
    for (int size : sizes) {
      for (const char* style : {"", " bold italic"}) {
        const std::string markup =
            "{f " + text::FontFaceArgument(face) + " " + std::to_string(size) + style + "}x{/f}";
        const std::vector<MarkupOp> ops = ParseMarkup(markup);
        ASSERT_EQ(ops.size(), 3u) << markup;
        EXPECT_EQ(ops[0].font_kind, MarkupOp::FontKind::kSelect) << markup;
        // A tab inside a face comes back as a space; every other face returns unchanged.
        EXPECT_EQ(ops[0].font.face, std::string(face) == "Face\twith tab" ? "Face with tab" : face) << markup;
        EXPECT_EQ(ops[0].font.pixel_size, size) << markup;
        // The non-empty style string names both bold and italic, the empty one neither.
        EXPECT_EQ(ops[0].font.bold, *style != 0) << markup;
        EXPECT_EQ(ops[0].font.italic, *style != 0) << markup;
      }
    }
  }
}

class HostileMarkup : public ::testing::Test {
 protected:
  testing::App app_;
  // Every hostile test measures against a 16-pixel default font.
  MarkupStyle style_ = [] {
    MarkupStyle s;
    s.font = FontSpec{"宋体", 16};
    return s;
  }();
};

TEST_F(HostileMarkup, MeasuresAndDrawsWithinBounds) {
  const std::string markups[] = {
      "{x 2147483647}{x 2147483647}国",
      Repeated("{x 4096}", 2000) + "国",
      "{f 宋体 2147483647}国{/f}",
      "{f 宋体 -2147483648}国{/f}",
      "{i imagelist.checkbox.png 2147483647 2147483646}",
      "{i imagelist.checkbox.png -2147483648 5}{i tree_expand.png 2 2147483647}",
      "{i /etc/hostname}{i ../../../etc/passwd}{i }",
      Repeated("{f 宋体 200}", 300) + "深" + Repeated("{/f}", 300),
      "{f 宋体 200}" + std::string(3000, 'W'),
      Repeated("{a x}{u}链{/u}{/a}", 500),
      Repeated("\n", 3000),
      "<c #FF0000}x><x 9",
  };
  // Every hostile text is measured at width 300 with and without wrapping and drawn into a 200 by
  // 60 image; both extents must lie between 0 and kMarkupMaxExtent and every link rect must run
  // left to right.
  for (const std::string& markup : markups) {
    for (bool wrap : {true, false}) {
      MarkupStyle style = style_;
      style.word_wrap = wrap;
      const int height = MeasureMarkup(markup, 300, style);
      const int width = MeasureMarkupWidth(markup, style);
      EXPECT_GE(height, 0) << markup.substr(0, 60);
      EXPECT_LE(height, kMarkupMaxExtent) << markup.substr(0, 60);
      EXPECT_GE(width, 0) << markup.substr(0, 60);
      EXPECT_LE(width, kMarkupMaxExtent) << markup.substr(0, 60);
      QImage image(200, 60, QImage::Format_RGB32);
      image.fill(Qt::white);
      std::vector<LinkArea> links;
      testing::PaintOn(image, [&](Painter& painter) {
        painter.DrawMarkup(markup, Rect{0, 0, 200, 60}, style, &links);
      });
      for (const LinkArea& link : links) EXPECT_LE(link.rect.left, link.rect.right);
    }
  }
  // Saturation, not wrap-around: advances add up to the clamp, and then to the extent.
  EXPECT_EQ(MeasureMarkupWidth("{x 2147483647}{x 2147483647}", style_), 2 * kMarkupMaxAdvance);
  EXPECT_EQ(MeasureMarkupWidth(Repeated("{x 4096}", 2000), style_), kMarkupMaxExtent);
  // A giant font is drawn at the largest size the markup allows.
  EXPECT_EQ(MeasureMarkup("{f 宋体 300}国{/f}", 4000, style_),
            MeasureMarkup("{f 宋体 200}国{/f}", 4000, style_));
  // One line at that size stays under 400 pixels high.
  EXPECT_LT(MeasureMarkup("{f 宋体 200}国{/f}", 4000, style_), 400);
}

TEST_F(HostileMarkup, ImagesComeOnlyFromTheSkinFolder) {
  const fs::path skin = CurrentSkinFolder();
  // The skin folder must be known before files can be placed inside and beside it.
  ASSERT_FALSE(skin.empty());
  QImage probe(30, 10, QImage::Format_RGB32);
  probe.fill(Qt::red);
  // The same picture inside the skin folder, beside it and elsewhere.
  ASSERT_TRUE(probe.save(QString::fromStdString((skin / "probe_inside.png").string())));
  ASSERT_TRUE(probe.save(QString::fromStdString((skin.parent_path() / "probe_outside.png").string())));
  const fs::path elsewhere =
      fs::temp_directory_path() / ("probe_elsewhere_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(probe.save(QString::fromStdString(elsewhere.string())));

  // The 30-pixel-wide probe found in the skin folder sets the width; each refused name measures 0,
  // so it takes no room.
  EXPECT_EQ(MeasureMarkupWidth("{i probe_inside.png}", style_), 30);
  // An absolute path, a direct climb to the parent, a climb through ./ and one through a subfolder
  // all reach a copy of the picture outside the skin folder.
  const std::string refused[] = {
      "{i " + elsewhere.string() + "}",
      "{i ../probe_outside.png}",
      "{i ./../probe_outside.png}",
      "{i sub/../../probe_outside.png}",
  };
  for (const std::string& markup : refused) EXPECT_EQ(MeasureMarkupWidth(markup, style_), 0) << markup;

  // Image strings of layouts go through the same lookup.
  QImage canvas(40, 40, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  bool inside = false;
  bool outside = true;
  bool absolute = true;
  // The flags start opposite to what is expected, so a painter callback that never runs fails the
  // checks below.
  testing::PaintOn(canvas, [&](Painter& painter) {
    // DrawImage takes the layout form file='...' or a bare path and reports whether it drew.
    inside = painter.DrawImage("file='probe_inside.png'", Rect{0, 0, 40, 40});
    outside = painter.DrawImage("file='../probe_outside.png'", Rect{0, 0, 40, 40});
    absolute = painter.DrawImage(elsewhere.string(), Rect{0, 0, 40, 40});
  });
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
  EXPECT_FALSE(absolute);
  fs::remove(elsewhere);
}

}  // namespace
}  // namespace ui

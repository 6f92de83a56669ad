/*
 * Checks how image attribute strings are parsed into ImageString fields (file, source, corner,
 * dest and fade) and how they are drawn through Painter. The parsing cases cover the accepted
 * spellings, the defaults and the error text for broken strings. The drawing cases write a
 * generated frame.png into the current skin folder and paint onto a white 60 x 60 canvas, then
 * sample its pixels. Rectangles are left, top, right, bottom, so source='12,0,24,12' is the right
 * 12 x 12 half of the 24-wide fixture.
 */
#include "ui/image_string.h"

#include <gtest/gtest.h>

#include <QImage>

#include "ui/painter.h"
#include "ui/skin_folder.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace ui {
namespace {

TEST(ImageStringParse, TheSystemsStrings) {
  struct Case {
    const char* text;
    ImageString expected;
  };
  // The cases show that missing source and dest stay empty, corner defaults to an empty Rect, and
  // fade defaults to 255. Spaces around '=' and double quotes are accepted, and a mask attribute
  // is accepted without changing the compared fields. A bare name is taken as the file.
  const Case cases[] = {
      {"file='bitmap.tab.png' source='4,0,19,38' corner='6,10,8,10'",
       {"bitmap.tab.png", Rect{4, 0, 19, 38}, Rect{6, 10, 8, 10}, std::nullopt, 255}},
      {"file='tab_close.png' source='12,0,24,12'",
       {"tab_close.png", Rect{12, 0, 24, 12}, Rect{}, std::nullopt, 255}},
      {"file='tree_expand.png' source='0,0,16,16' dest='0,5,15,20'",
       {"tree_expand.png", Rect{0, 0, 16, 16}, Rect{}, Rect{0, 5, 15, 20}, 255}},
      {"file='tree_top.png' corner='2,1,2,1' fade='100'",
       {"tree_top.png", std::nullopt, Rect{2, 1, 2, 1}, std::nullopt, 100}},
      {"  file = \"a.png\"   mask='0xFFFF00FF' ", {"a.png", std::nullopt, Rect{}, std::nullopt, 255}},
      {"tree_hot.bmp", {"tree_hot.bmp", std::nullopt, Rect{}, std::nullopt, 255}},
  };
  for (const Case& c : cases) {
    ImageStringResult r = ParseImageString(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error;
    EXPECT_EQ(r.image, c.expected) << c.text;
  }
}

TEST(ImageStringParse, BrokenStringsNameTheProblem) {
  struct Case {
    const char* text;
    const char* error_part;
  };
  // A source with three numbers, a non-numeric corner and a fade of 300 are rejected, as are an
  // unclosed or unquoted value and a string with no file. Each error message must contain the
  // words that name its problem.
  const Case cases[] = {
      {"file='a.png' source='1,2,3'", "source"},     {"file='a.png' corner='x,1,2,3'", "corner"},
      {"file='a.png' fade='300'", "fade"},           {"file='a.png' dest='1,2,3,4", "not closed"},
      {"file=a.png source='0,0,1,1'", "not quoted"}, {"source='0,0,1,1'", "no file"},
  };
  for (const Case& c : cases) {
    ImageStringResult r = ParseImageString(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.text << " -> " << r.error;
  }
}

// A 12 x 12 test image: a red frame 3 pixels wide around blue, and a green half on the right
// of a 24-wide strip.
void WriteFixture(const std::filesystem::path& folder) {
  // The left 12 x 12 square has a red border at x or y below 3 or from 9 up, so its blue middle
  // spans 3..8. The right half, x 12..23, is green.
  QImage image(24, 12, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      if (x < 3 || y < 3 || x >= 9 || y >= 9) image.setPixelColor(x, y, Qt::red);
    }
    for (int x = 12; x < 24; ++x) image.setPixelColor(x, y, Qt::green);
  }
  ASSERT_TRUE(image.save(QString::fromStdString((folder / "frame.png").string())));
}

class ImageStringDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFixture(CurrentSkinFolder());
    // The cache is cleared before each drawing test, after frame.png is written, so no image held
    // from an earlier test is drawn.
    ClearSkinImageCache();
    canvas_ = QImage(60, 60, QImage::Format_ARGB32);
    canvas_.fill(Qt::white);
  }
  bool Draw(const char* text, Rect rect) {
    bool drawn = false;
    // PaintOn hands the painter to the callback, so DrawImage's result is passed out through
    // drawn.
    testing::PaintOn(canvas_, [&](Painter& painter) { drawn = painter.DrawImage(text, rect); });
    return drawn;
  }
  QColor At(int x, int y) const { return canvas_.pixelColor(x, y); }
  testing::App app_;
  QImage canvas_;
};

TEST_F(ImageStringDraw, HugeCoordinatesAreClampedBeforeDrawing) {
  // Values at the limits of int are parsed and then clamped to plus or minus kImageMaxCoordinate
  // in source, corner and dest.
  const ImageStringResult parsed = ParseImageString(
      "file='frame.png' source='-2147483648,0,2147483647,12' corner='2147483647,0,0,0' "
      "dest='-2147483648,-2147483648,2147483647,2147483647'");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.image.source, (Rect{-kImageMaxCoordinate, 0, kImageMaxCoordinate, 12}));
  EXPECT_EQ(parsed.image.corner.left, kImageMaxCoordinate);
  EXPECT_EQ(parsed.image.dest,
            (Rect{-kImageMaxCoordinate, -kImageMaxCoordinate, kImageMaxCoordinate, kImageMaxCoordinate}));
  // Drawn through the clamped rectangles, without overflow.
  EXPECT_TRUE(Draw("file='frame.png' source='0,0,2147483647,2147483647' dest='-2147483648,0,2147483647,60'",
                   Rect{0, 0, 60, 60}));
  EXPECT_TRUE(
      Draw("file='frame.png' corner='2147483647,2147483647,2147483647,2147483647'", Rect{0, 0, 60, 60}));
}

TEST_F(ImageStringDraw, CornersStayUnscaled) {
  // The 3-pixel corners of the 12 x 12 source are drawn unscaled at each corner of the 60 x 60
  // target. The border strips stretch along one axis, and the blue middle stretches to fill x and
  // y 3..56.
  ASSERT_TRUE(Draw("file='frame.png' source='0,0,12,12' corner='3,3,3,3'", Rect{0, 0, 60, 60}));
  // The frame stays 3 pixels wide after scaling 12 to 60; the middle is blue.
  EXPECT_EQ(At(2, 30), QColor(Qt::red));
  // x = 4 is past the 3-pixel left strip, inside the stretched blue middle.
  EXPECT_EQ(At(4, 30), QColor(Qt::blue));
  // Point 57,57 lies in the unscaled bottom-right corner, pixels 57..59, which are red.
  EXPECT_EQ(At(57, 57), QColor(Qt::red));
  EXPECT_EQ(At(55, 55), QColor(Qt::blue));
  EXPECT_EQ(At(30, 30), QColor(Qt::blue));
}

TEST_F(ImageStringDraw, WithoutCornersTheWholeImageScales) {
  ASSERT_TRUE(Draw("file='frame.png' source='0,0,12,12'", Rect{0, 0, 60, 60}));
  // Without corners, the scale factor is 60 / 12 = 5, so the 3-pixel border becomes 15 pixels and
  // x = 10 is still red.
  EXPECT_EQ(At(10, 30), QColor(Qt::red));  // the frame is now 15 pixels wide
}

TEST_F(ImageStringDraw, SourceDestAndFade) {
  // Only the green half, into dest offset by the control's position.
  ASSERT_TRUE(Draw("file='frame.png' source='12,0,24,12' dest='5,5,15,15'", Rect{10, 10, 60, 60}));
  EXPECT_EQ(At(16, 16), QColor(Qt::green));
  EXPECT_EQ(At(14, 14), QColor(Qt::white));  // outside dest
  EXPECT_EQ(At(26, 26), QColor(Qt::white));
  // fade='0' draws nothing.
  ASSERT_TRUE(Draw("file='frame.png' fade='0'", Rect{30, 30, 60, 60}));
  // Point 45,45 was not touched by the earlier draw, which covered only 15..25. It stays white, so
  // fade='0' painted nothing.
  EXPECT_EQ(At(45, 45), QColor(Qt::white));
  // A missing file or a broken string reports failure.
  EXPECT_FALSE(Draw("file='none.png'", Rect{0, 0, 10, 10}));
  // A source with one number fails to parse, and the draw reports false, as it does for the
  // missing file.
  EXPECT_FALSE(Draw("file='frame.png' source='1'", Rect{0, 0, 10, 10}));
}

}  // namespace
}  // namespace ui

/*
 * Checks CentredOnOwner against a table of owners, frame sizes and work areas, each row giving the
 * top-left corner the frame should get in global coordinates. Rects read as left, top, right,
 * bottom: an owner at 400,200,1400,800 has centre 900,500, so a 400 by 300 frame starts at
 * 700,350. When centring would cross the work area the corner is pulled back: an owner centred at
 * x 2000 puts a 500-wide frame at 1750, which is moved to 1920 minus 500, that is 1420.
 */
#include "ui/window_placement.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

struct PlacementCase {
  const char* what;
  Rect owner;
  Size frame;
  Rect work_area;
  Point expected;
};

TEST(WindowPlacement, CentredOnTheOwnerInScreenCoordinatesAndInsideItsWorkArea) {
  const Rect screen{0, 0, 1920, 1040};           // a panel takes the bottom 40 rows
  const Rect right_screen{1920, 0, 3200, 1024};  // a second screen to the right
  const Rect left_screen{-1280, 0, 0, 1024};     // and one to the left, in negative coordinates
  const PlacementCase cases[] = {
      {"owner in the middle of the screen", {400, 200, 1400, 800}, {400, 300}, screen, {700, 350}},
      {"maximised owner", screen, {600, 400}, screen, {660, 320}},
      {"owner on a second screen: global, not screen-local",
       {2200, 100, 3000, 700},
       {400, 300},
       right_screen,
       {2400, 250}},
      {"owner on a screen left of the primary",
       {-1000, 100, -200, 700},
       {400, 300},
       left_screen,
       {-800, 250}},
      {"owner hanging off the right edge", {1700, 200, 2300, 600}, {500, 200}, screen, {1420, 300}},
      {"owner above the top: the caption stays on the screen",
       {300, -400, 900, 100},
       {400, 300},
       screen,
       {400, 0}},
      {"owner behind the panel at the bottom", {300, 900, 900, 1200}, {400, 300}, screen, {400, 740}},
      {"window larger than the work area keeps its top-left there",
       {100, 100, 300, 300},
       {2000, 1200},
       screen,
       {0, 0}},
      {"owner not shown: centred on the work area", {}, {400, 300}, screen, {760, 370}},
      {"no work area known: centred on the owner alone", {100, 100, 500, 500}, {200, 100}, {}, {200, 250}},
  };
  for (const PlacementCase& c : cases) {
    // The row's description is streamed into the failure message so a failing case can be told
    // apart.
    EXPECT_EQ(CentredOnOwner(c.owner, c.frame, c.work_area), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace ui

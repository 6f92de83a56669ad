#include "mainwindow/feed/page_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counted_row.h"

namespace feed {
namespace {

using testing::Notice;
using Pages = std::vector<int32_t>;

int owner_tag;

// Display rows that show lines `first_line` to `last_line` of a store without appended notices.
struct LineRange {
  int32_t first_line;
  int32_t last_line;
};

TEST(PageRequestsTest, PagesAskedForByOnePaintOfAFreshStore) {
  struct Case {
    std::string what;
    int32_t announced;
    LineRange lines;
    Pages pages;
  };
  const std::vector<Case> cases = {
      {"rows 30 to 59", 100, {30, 59}, {2}},
      {"lines 29 and 30: page 1 is never asked for", 100, {29, 30}, {2}},
      {"lines 59 and 60", 100, {59, 60}, {2, 3}},
      {"the first page only", 100, {0, 29}, {}},
      {"four pages in one tall paint", 200, {55, 125}, {2, 3, 4, 5}},
      {"the oldest lines of a partial last page", 100, {95, 99}, {4}},
      {"a paint past the last slot stops there", 40, {35, 60}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FeedStore store(&owner_tag, nullptr);
    store.Reset(c.announced);
    // With nothing appended, display row i shows line i.
    EXPECT_EQ(PagesForPaint(store, c.lines.first_line, c.lines.last_line - c.lines.first_line + 1), c.pages);
  }
}

TEST(PageRequestsTest, PaintedEmptySlotsGetPlaceholders) {
  FeedStore store(&owner_tag, nullptr);
  store.Reset(100);
  PaintPages paint(store);
  for (int32_t row = 28; row < 32; ++row) {
    CMessageElementUI* painted = paint.RowToPaint(row);
    ASSERT_NE(painted, nullptr);
    int32_t slot = store.SlotOfDisplayRow(row);
    EXPECT_EQ(store.RowAt(slot), painted) << "the placeholder stays in its slot";
    EXPECT_TRUE(painted->IsPlaceholder());
    EXPECT_EQ(painted->Position(), slot);
    EXPECT_EQ(painted->Owner(), &owner_tag);
  }
  EXPECT_EQ(paint.Pages(), Pages{2});
  EXPECT_EQ(paint.RowToPaint(100), nullptr);
  EXPECT_EQ(store.RowAt(store.SlotOfDisplayRow(27)), nullptr) << "rows not painted stay empty";
}

TEST(PageRequestsTest, EachPageOncePerReset) {
  FeedStore store(&owner_tag, nullptr);
  store.Reset(100);
  EXPECT_EQ(PagesForPaint(store, 40, 10), Pages{2});
  EXPECT_EQ(PagesForPaint(store, 40, 10), Pages{}) << "painted slots hold placeholders now";
  // Scrolling on to slots of the same page that were never painted: the page is not asked twice.
  EXPECT_EQ(PagesForPaint(store, 50, 15), Pages{3});
  // A page whose notices already arrived is not asked for.
  for (int32_t line = 90; line < 100; ++line) ASSERT_TRUE(store.Place(Notice("old"), line));
  EXPECT_EQ(PagesForPaint(store, 90, 10), Pages{});
  store.Reset(100);
  EXPECT_EQ(PagesForPaint(store, 40, 10), Pages{2}) << "a reset forgets the pages asked for";
}

TEST(PageRequestsTest, LiveAppendsWhileScrolledShiftTheLines) {
  FeedStore store(&owner_tag, nullptr);
  store.Reset(100);
  for (int i = 0; i < 3; ++i) store.Append(Notice("live " + std::to_string(i)));
  // Display rows 0 to 2 are the live notices; they belong to no page.
  PaintPages top(store);
  for (int32_t row = 0; row < 3; ++row)
    EXPECT_EQ(top.RowToPaint(row)->Message, "live " + std::to_string(2 - row));
  EXPECT_EQ(top.Pages(), Pages{});
  // Display rows 33 to 62 now show lines 30 to 59: page 2 only.
  EXPECT_EQ(PagesForPaint(store, 33, 30), Pages{2});
  // Display row 63 shows line 60.
  EXPECT_EQ(PagesForPaint(store, 63, 1), Pages{3});
}

}  // namespace
}  // namespace feed

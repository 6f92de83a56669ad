// The bounds of popup adverts: sizes within the work area, a quota per answer and per hour, and
// what a hostile answer (giant sizes, thousands of adverts) leads to on screen.
#include "mainwindow/popups/popup_advert_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "mainwindow/popups/popup_adverts.h"
#include "mainwindow/popups/popup_dialog.h"
#include "popup_fixture.h"
#include "support/manual_clock.h"

namespace popups {
namespace {

using namespace std::chrono_literals;

TEST(AdvertSize, EachSideStaysBetweenTheMinimumAndTheWorkArea) {
  const struct {
    AdvertSize asked;
    int area_width, area_height;
    AdvertSize shown;
  } cases[] = {
      {{320, 180}, 1024, 768, {320, 180}},
      {{0, 0}, 1024, 768, {0, 0}},  // the layout's own size
      {{2'000'000'000, 2'000'000'000}, 1024, 768, {1024, 768}},
      {{1, 1}, 1024, 768, {kMinAdvertWidth, kMinAdvertHeight}},
      {{-5, 400}, 1024, 768, {kMinAdvertWidth, 400}},
      {{500, 500}, 100, 60, {kMinAdvertWidth, kMinAdvertHeight}},  // a tiny work area
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampAdvertSize(c.asked, c.area_width, c.area_height), c.shown)
        << c.asked.width << "x" << c.asked.height << " in " << c.area_width << "x" << c.area_height;
  }
}

TEST(AdvertQuota, CountsPerAnswerAndWithinAnyHour) {
  testsupport::ManualClock clock(0xFFFF0000u);  // the hour spans the wrap of the tick counter
  AdvertQuota quota(clock, 3, 5);
  const struct {
    std::chrono::milliseconds later;
    size_t offered, shown;
  } steps[] = {
      {0ms, 3000, 3},       // one answer: at most three
      {10min, 3000, 2},     // the hour's five
      {20min, 1, 0},        // none left this hour
      {30min - 1ms, 4, 0},  // one millisecond short of the hour after the first three
      {1ms, 4, 3},          // the first three have left the hour
      {5min, 0, 0},         // an empty answer takes nothing
      {1min, 3, 0},         // 2 + 3 shown within the last hour
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    clock.Advance(steps[i].later);
    EXPECT_EQ(quota.Take(steps[i].offered), steps[i].shown) << "step " << i;
  }
}

using HostileAdvertTest = testing::PopupTest;

// A window to own the notices.
class Owner : public ui::Window {
 public:
  std::string ClassName() const override { return "AdvertOwner"; }
  std::string LayoutFile() const override { return "PopupDialog.xml"; }
};

TEST_F(HostileAdvertTest, AGiantAdvertFitsTheWorkAreaAndThousandsShowOnlyTheQuota) {
  std::string document = "[";
  for (int i = 0; i < 3000; ++i) {
    if (i) document += ",";
    document += R"({"title":"t","Content":"c","Width":2000000000,"Height":2000000000})";
  }
  document += "]";
  auto owner = app_.Open<Owner>();
  ASSERT_TRUE(owner);
  testsupport::ManualClock clock;
  AdvertQuota quota(clock);
  EXPECT_EQ(ShowPopupAdverts(&owner.window(), document, quota), static_cast<int>(kMaxAdvertsPerAnswer));
  const std::vector<PopupDialog*> notices = PopupDialog::OpenNotices();
  ASSERT_EQ(notices.size(), kMaxAdvertsPerAnswer);
  const ui::Rect area = owner->ScreenWorkArea();
  for (const PopupDialog* notice : notices) {
    EXPECT_LE(notice->ClientSize().width, area.Width());
    EXPECT_LE(notice->ClientSize().height, area.Height());
  }
}

}  // namespace
}  // namespace popups

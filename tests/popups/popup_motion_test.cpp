// The timing of popup notices on a still clock: rise, wait, fade, and the pause under the pointer.
#include "mainwindow/popups/popup_motion.h"

#include <gtest/gtest.h>

#include <vector>

namespace popups {
namespace {

// Both rectangles use exclusive right and bottom edges. The work area is 1280 × 760, and the
// window, 300 × 300, starts at an arbitrary place.
const ui::Rect kWorkArea{0, 0, 1280, 760};
const ui::Rect kWindow{100, 100, 400, 400};  // 300 x 300

// Drives a motion like the window does: runs it at every millisecond and records each change.
class MotionRun {
 public:
  MotionRun(uint32_t start, bool auto_close, uint32_t delay) : now_(start), start_(start) {
    motion_.Start(now_, kWorkArea, kWindow, auto_close, delay);
  }
  // Advances to start + ms, running the motion at each due tick.
  void RunUntil(uint32_t ms_after_start) {
    // The unsigned subtraction gives the right elapsed time even after the 32-bit tick wraps. The
    // loop stops early once the motion has closed.
    while (static_cast<uint32_t>(now_ - start_) < ms_after_start && !motion_.Closed()) {
      ++now_;
      // Run receives callbacks for the current work area and for whether the pointer is inside.
      // The returned effects say whether the notice moved, changed alpha or closed.
      PopupMotion::Effects e = motion_.Run(
          now_, [] { return kWorkArea; }, [this] { return pointer_inside_; });
      if (e.alpha) alphas_.push_back({static_cast<uint32_t>(now_ - start_), motion_.Alpha()});
      if (e.close) closed_at_ = now_ - start_;
    }
  }
  void PointerEnters() {
    pointer_inside_ = true;
    // Only a change of alpha is recorded, so a second entry, which changes nothing, adds no
    // record.
    PopupMotion::Effects e = motion_.PointerEntered(now_);
    if (e.alpha) alphas_.push_back({static_cast<uint32_t>(now_ - start_), motion_.Alpha()});
  }
  void PointerLeaves() { pointer_inside_ = false; }

  struct Change {
    uint32_t at;
    int alpha;
    bool operator==(const Change&) const = default;
  };
  PopupMotion motion_;
  std::vector<Change> alphas_;
  uint32_t now_;
  uint32_t start_;
  bool pointer_inside_ = false;
  // −1 means the motion never closed.
  int64_t closed_at_ = -1;
};

std::ostream& operator<<(std::ostream& os, const MotionRun::Change& c) {
  return os << "{" << c.at << " ms: " << c.alpha << "}";
}

TEST(PopupMotion, RisesFromBelowTheWorkAreaAndRestsAtItsBottomRight) {
  MotionRun run(1000, false, 0);
  // The window starts right-aligned, at left 1280 − 300 = 980, with its top on the work area's
  // bottom of 760.
  EXPECT_EQ(run.motion_.Rect(), (ui::Rect{980, 760, 1280, 1060}));
  EXPECT_EQ(run.motion_.Alpha(), kRestingAlpha);
  run.RunUntil(10);
  EXPECT_EQ(run.motion_.Rect().top, 750);  // 300 / 30 pixels a step
  run.RunUntil(290);
  EXPECT_TRUE(run.motion_.TimerRunning(kRiseTimer));
  // After 29 steps of 10 pixels, the top is at 760 − 290 = 470.
  EXPECT_EQ(run.motion_.Rect().top, 470);
  run.RunUntil(300);
  // The 30th step lands on 760 − 300 = 460, and the rise timer stops.
  EXPECT_EQ(run.motion_.Rect(), (ui::Rect{980, 460, 1280, 760}));
  EXPECT_FALSE(run.motion_.TimerRunning(kRiseTimer));
  // Without automatic close nothing is due any more: the notice stays.
  EXPECT_FALSE(run.motion_.NextDue().has_value());
  run.RunUntil(600000);
  EXPECT_FALSE(run.motion_.Closed());
  EXPECT_TRUE(run.alphas_.empty());
}

TEST(PopupMotion, FadesFiveSecondsAfterShowingAndClosesOnTheFifthTick) {
  MotionRun run(1000, true, 5);
  run.RunUntil(4999);
  EXPECT_TRUE(run.alphas_.empty());
  EXPECT_FALSE(run.motion_.TimerRunning(kFadeTimer));
  run.RunUntil(6000);
  // The wait ends at 5000 ms, and fade ticks follow every 50 ms. The fifth tick, at 5250, closes
  // instead of changing alpha.
  const std::vector<MotionRun::Change> expected{{5050, 204}, {5100, 153}, {5150, 102}, {5200, 51}};
  EXPECT_EQ(run.alphas_, expected);
  EXPECT_TRUE(run.motion_.Closed());
  EXPECT_EQ(run.closed_at_, 5250);
  EXPECT_FALSE(run.motion_.NextDue().has_value());
}

TEST(PopupMotion, TheDelayCountsFromShowingEvenWhileRising) {
  // With delay 0 the fade starts at once and closes the notice at 250 ms, while the 300 ms rise is
  // still 10 pixels short.
  MotionRun run(0, true, 0);  // a zero delay fades while the notice still rises
  run.RunUntil(400);
  ASSERT_TRUE(run.motion_.Closed());
  EXPECT_EQ(run.closed_at_, 250);
  EXPECT_GT(run.motion_.Rect().top, run.motion_.TargetTop());
}

TEST(PopupMotion, PointerPausesTheWaitAndTheFullDelayStartsAgainAfterItLeaves) {
  MotionRun run(1000, true, 5);
  run.RunUntil(2000);
  // Entering stops the wait timer and starts a pointer check that runs every 200 ms from the
  // moment of entry.
  run.PointerEnters();
  EXPECT_EQ(run.motion_.Alpha(), 255);
  EXPECT_FALSE(run.motion_.TimerRunning(kWaitTimer));
  EXPECT_TRUE(run.motion_.TimerRunning(kPointerTimer));
  run.PointerEnters();  // further moves change nothing
  EXPECT_EQ(run.alphas_.size(), 1u);

  run.RunUntil(9000);  // well past the first delay: nothing fades while the pointer stays
  EXPECT_FALSE(run.motion_.Closed());
  EXPECT_EQ(run.motion_.Alpha(), 255);

  run.PointerLeaves();
  run.RunUntil(9300);
  // Noticed at the next 200 ms check after 9000 (checks run at 2200, 2400, ... 9200).
  ASSERT_EQ(run.alphas_.size(), 2u);
  // The leave is noticed at the 9200 check. The full 5000 ms then runs to 14200, the first fade
  // tick comes at 14250, and the close comes four ticks later, at 14450.
  EXPECT_EQ(run.alphas_[1], (MotionRun::Change{9200, kRestingAlpha}));
  EXPECT_FALSE(run.motion_.PointerInside());
  EXPECT_FALSE(run.motion_.TimerRunning(kPointerTimer));

  run.RunUntil(20000);
  EXPECT_EQ(run.alphas_[2], (MotionRun::Change{14250, 204}));
  EXPECT_EQ(run.closed_at_, 14450);
}

TEST(PopupMotion, WithoutAutomaticCloseThePointerOnlyChangesTheOpacity) {
  MotionRun run(1000, false, 5);
  run.RunUntil(1000);
  run.PointerEnters();
  run.RunUntil(1500);
  run.PointerLeaves();
  run.RunUntil(60000);
  // Entering at 1000 shows 255. The leave at 1500 is noticed at the 1600 check (after 1200 and
  // 1400), and alpha returns to resting.
  const std::vector<MotionRun::Change> expected{{1000, 255}, {1600, kRestingAlpha}};
  EXPECT_EQ(run.alphas_, expected);
  EXPECT_FALSE(run.motion_.Closed());
  EXPECT_FALSE(run.motion_.NextDue().has_value());
}

TEST(PopupMotion, EnteringWhileFadingShowsOpaqueUntilTheNextFadeTick) {
  MotionRun run(1000, true, 1);
  run.RunUntil(1060);  // one fade step done at 1050
  run.PointerEnters();
  run.RunUntil(2000);
  const std::vector<MotionRun::Change> expected{
      {1050, 204}, {1060, 255}, {1100, 153}, {1150, 102}, {1200, 51}};
  EXPECT_EQ(run.alphas_, expected);
  EXPECT_EQ(run.closed_at_, 1250);
}

TEST(PopupMotion, RunsAcrossTheWrapOfTheTickCounter) {
  // The start lies 256 ms before the 32-bit tick wraps, yet every time matches a run started at
  // zero.
  MotionRun run(0xFFFFFF00u, true, 1);
  run.RunUntil(2000);
  const std::vector<MotionRun::Change> expected{{1050, 204}, {1100, 153}, {1150, 102}, {1200, 51}};
  EXPECT_EQ(run.alphas_, expected);
  EXPECT_EQ(run.closed_at_, 1250);
  EXPECT_EQ(run.motion_.Rect().top, 460);
}

TEST(PopupMotion, AStalledLoopCatchesUpTheDueTicksInOrder) {
  PopupMotion motion;
  motion.Start(0, kWorkArea, kWindow, true, 1);
  // A single call at 1175 catches up on everything due: the 300 ms rise, the wait ending at 1000,
  // and fade ticks at 1050, 1100 and 1150.
  PopupMotion::Effects e = motion.Run(
      1175, [] { return kWorkArea; }, [] { return false; });
  EXPECT_TRUE(e.move);
  EXPECT_TRUE(e.alpha);
  EXPECT_FALSE(e.close);
  EXPECT_EQ(motion.Alpha(), 102);  // ticks at 1050, 1100, 1150
  EXPECT_EQ(motion.Rect().top, 460);
  EXPECT_EQ(motion.NextDue(), 1200u);
}

TEST(PopupSteps, RiseStepsStopExactlyAtTheTarget) {
  struct Case {
    ui::Rect rect;
    int height, target;
    ui::Rect expected;
  };
  const Case cases[] = {
      {{0, 760, 10, 1060}, 300, 460, {0, 750, 10, 1050}},  // 10 pixels a step
      {{0, 465, 10, 765}, 300, 460, {0, 460, 10, 760}},    // would pass the target: put on it
      {{0, 761, 10, 781}, 20, 740, {0, 760, 10, 780}},     // under 30 pixels high: still moves
      {{0, 100, 10, 189}, 89, 0, {0, 98, 10, 187}},        // integer division
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RiseStep(c.rect, c.height, c.target), c.expected) << c.height;
  }
}

TEST(PopupSteps, SmallWindowsReachTheirPlaceToo) {
  PopupMotion motion;
  // A 20-pixel-high window moves 1 pixel a step, so it needs 20 steps to reach 740. The single
  // catch-up call at 1000 covers them.
  motion.Start(0, kWorkArea, ui::Rect{0, 0, 120, 20}, false, 0);
  motion.Run(
      1000, [] { return kWorkArea; }, [] { return false; });
  EXPECT_EQ(motion.Rect(), (ui::Rect{1160, 740, 1280, 760}));
  EXPECT_FALSE(motion.TimerRunning(kRiseTimer));
}

TEST(PopupSteps, FadeOpacitiesAndLongDelays) {
  std::vector<int> alphas;
  float opacity = 1.0f;
  // FadeStep gives the next opacity until there is none left. FadeAlpha scales opacity to 0–255:
  // 0.8 gives 204, and so on down to 0.2, which gives 51.
  while (auto next = FadeStep(opacity)) {
    opacity = *next;
    alphas.push_back(FadeAlpha(opacity));
  }
  EXPECT_EQ(alphas, (std::vector<int>{204, 153, 102, 51}));
  EXPECT_EQ(DelayMs(5), 5000u);
  // DelayMs returns 64 bits: 4294968 × 1000 exceeds 2^32 = 4294967296.
  EXPECT_EQ(DelayMs(4294968), 4294968000ull);  // past 32 bits of milliseconds
}

TEST(PopupSteps, AHugeDelayDoesNotWrapIntoAnEarlyFade) {
  PopupMotion motion;
  // In 32 bits, 4294968000 would wrap to 704 ms. After 100000 ms the motion must still be waiting.
  motion.Start(0, kWorkArea, kWindow, true, 4294968);  // 4294968000 ms would wrap to 704
  motion.Run(
      100000, [] { return kWorkArea; }, [] { return false; });
  EXPECT_FALSE(motion.TimerRunning(kFadeTimer));
  EXPECT_TRUE(motion.TimerRunning(kWaitTimer));
  EXPECT_FALSE(motion.Closed());
}

}  // namespace
}  // namespace popups

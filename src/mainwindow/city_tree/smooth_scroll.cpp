/*
 * Turns wheel notches into a decaying scroll speed and applies it tick by tick. WheelNotch starts
 * a new SmoothScroll from the speed still left in the running one. Each ScrollTick then uses up
 * one step and moves the position by the decayed speed. The state resets to all zero when the
 * steps run out, when the speed has decayed to 0, or when the position is already at the edge it
 * moves towards.
 */
#include "mainwindow/city_tree/smooth_scroll.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace city_tree {
namespace {
constexpr int kNotchSpeed = 8;
constexpr int kReverseSpeed = 12;
constexpr int kStepsPerRootOfSpeed = 5;

// (remaining / total)^2 * speed, truncated towards zero.
int Decay(int remaining, int total, int speed) {
  if (total == 0) return 0;
  const double share = static_cast<double>(remaining) / total;
  return static_cast<int>(share * share * speed);
}
}  // namespace

int DecayedSpeed(const SmoothScroll& scroll) {
  return Decay(scroll.remaining_steps, scroll.total_steps, scroll.speed);
}

SmoothScroll WheelNotch(const SmoothScroll& scroll, bool up) {
  const int current = DecayedSpeed(scroll);
  int speed;
  if (up)
    speed = current + (scroll.speed < 0 ? kReverseSpeed : kNotchSpeed);
  else
    speed = current - (scroll.speed > 0 ? kReverseSpeed : kNotchSpeed);
  speed = std::clamp(speed, -kMaxScrollSpeed, kMaxScrollSpeed);
  // From rest, a notch up gives speed 0 + 8 = 8 and floor(sqrt 8) = 2, so 2 * 5 = 10 steps.
  const int steps = static_cast<int>(std::sqrt(static_cast<double>(std::abs(speed)))) * kStepsPerRootOfSpeed;
  return SmoothScroll{speed, steps, steps};
}

std::optional<int> ScrollTick(SmoothScroll& scroll, int pos, int range) {
  if (scroll.remaining_steps != 0) {
    --scroll.remaining_steps;
    const int d = DecayedSpeed(scroll);
    // With speed 8 over 10 steps, the first tick gives (9/10)^2 * 8 = 6.48, truncated to 6, so pos
    // moves 6 towards 0. At 3 steps left the decayed speed is 0.72, truncated to 0, and the scroll
    // ends.
    if ((d > 0 && pos != 0) || (d < 0 && pos < range)) return std::clamp(pos - d, 0, std::max(0, range));
  }
  scroll = SmoothScroll{};
  return std::nullopt;
}

}  // namespace city_tree

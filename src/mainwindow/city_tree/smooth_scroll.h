#pragma once
// Smooth wheel scrolling of the city tree: each wheel notch sets a speed that decays over a few
// timer ticks. Positive speed moves towards the top.
#include <optional>

namespace city_tree {

inline constexpr int kSmoothScrollTimerId = 10;
inline constexpr int kSmoothScrollPeriodMs = 50;
inline constexpr int kMaxScrollSpeed = 100;

struct SmoothScroll {
  int speed = 0;
  int total_steps = 0;
  int remaining_steps = 0;

  bool Running() const { return remaining_steps != 0 || speed != 0; }
  bool operator==(const SmoothScroll&) const = default;
};

// The speed left at this point of a scroll: (remaining / total)^2 * speed, truncated.
int DecayedSpeed(const SmoothScroll& scroll);

// One wheel notch (up: away from the user). The speed starts from what is left of the running
// scroll, adds 8 in the notch's direction (12 when it reverses the direction), is kept within
// -100..100, and the steps become 5 * floor(sqrt(|speed|)).
SmoothScroll WheelNotch(const SmoothScroll& scroll, bool up);

// One timer tick at scroll position `pos` of 0..`range`. Returns the new position while the
// scroll goes on; nullopt when it has ended, and then `scroll` is all 0 (stop the timer).
std::optional<int> ScrollTick(SmoothScroll& scroll, int pos, int range);

}  // namespace city_tree

/*
 * Clamps an advert's requested size to the work area and a readable minimum, and counts the
 * adverts shown over a sliding hour so that each answer gets no more than the per-answer and
 * per-hour allowance.
 */
#include "mainwindow/popups/popup_advert_limits.h"

#include <algorithm>

namespace popups {
namespace {

int ClampSide(int asked, int minimum, int available) {
  if (asked == 0) return 0;
  // Example: asking 2000 on a 1920 side gives 1920, and asking 50 gives 120; on a 100 side the 120
  // minimum still wins.
  return std::max(minimum, std::min(asked, available));
}

}  // namespace

AdvertSize ClampAdvertSize(AdvertSize asked, int work_area_width, int work_area_height) {
  return {ClampSide(asked.width, kMinAdvertWidth, work_area_width),
          ClampSide(asked.height, kMinAdvertHeight, work_area_height)};
}

size_t AdvertQuota::Take(size_t offered) {
  const uint32_t now = clock_.TickMs();
  // Spans are unsigned differences, so the tick counter's wrap does not matter.
  while (!shown_ticks_.empty() && now - shown_ticks_.front() >= kAdvertHourMs) shown_ticks_.pop_front();
  // The min keeps this subtraction from going below zero. With per_hour 10 and 9 ticks kept, 1 is
  // left, so an offer of 5 takes 1.
  const size_t left_this_hour = per_hour_ - std::min(per_hour_, shown_ticks_.size());
  const size_t taken = std::min({offered, per_answer_, left_this_hour});
  for (size_t i = 0; i < taken; ++i) shown_ticks_.push_back(now);
  return taken;
}

}  // namespace popups

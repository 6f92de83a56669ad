/*
 * Drives a popup notice's motion: a window rises out of the work area's bottom edge, can wait out
 * a delay and then fade, and pauses while the pointer rests on it. Pure step functions compute
 * each position and opacity. PopupMotion keeps four timers, indexed by id minus 111, as due times
 * on a wrapping millisecond tick. Run fires every due tick in time order and gathers what the
 * window must do into Effects. Start must come first; once Stop or the final fade sets closed_,
 * Run and NextDue do nothing.
 */
#include "mainwindow/popups/popup_motion.h"

#include <algorithm>

namespace popups {

ui::Rect StartRect(const ui::Rect& work_area, const ui::Rect& window) {
  const int width = window.Width();
  const int height = window.Height();
  // Example: work area right 1920 and bottom 1040 with a 300×200 window gives {1620, 1040, 1920,
  // 1240}.
  return ui::Rect{work_area.right - width, work_area.bottom, work_area.right, work_area.bottom + height};
}

ui::Rect RiseStep(const ui::Rect& rect, int window_height, int target_top) {
  // A window under 30 pixels high would never move at height / 30; it rises a pixel a step.
  const int step = std::max(1, window_height / 30);
  ui::Rect next = rect;
  next.top -= step;
  next.bottom -= step;
  // Clamping keeps the last step from going past the target, so the caller can test for an exact
  // arrival with top == target.
  if (next.top < target_top) {
    next.top = target_top;
    next.bottom = target_top + window_height;
  }
  return next;
}

std::optional<float> FadeStep(float opacity) {
  // From 1.0 the steps give 0.8, 0.6, 0.4 and about 0.2; the fifth step closes, 250 ms after the
  // fade starts.
  if (opacity <= 0.3f) return std::nullopt;
  return opacity - 0.2f;
}

int FadeAlpha(float opacity) {
  return static_cast<int>(opacity * 255.0f);
}

uint64_t DelayMs(uint32_t delay_seconds) {
  // Example: 5,000,000 seconds is 5×10⁹ ms, which does not fit in 32 bits.
  return static_cast<uint64_t>(delay_seconds) * 1000u;
}

PopupMotion::Timer& PopupMotion::TimerFor(int id) {
  // Valid only for ids 111 to 114; the index is the id minus kFadeTimer.
  return timers_[static_cast<size_t>(id - kFadeTimer)];
}

const PopupMotion::Timer& PopupMotion::TimerFor(int id) const {
  return timers_[static_cast<size_t>(id - kFadeTimer)];
}

void PopupMotion::StartTimer(int id, uint32_t period, uint32_t from_ms) {
  Timer& timer = TimerFor(id);
  timer.running = true;
  timer.period = period;
  timer.due = from_ms + period;
}

void PopupMotion::StopTimer(int id) {
  TimerFor(id).running = false;
}

bool PopupMotion::TimerRunning(int id) const {
  if (id < kFadeTimer || id > kPointerTimer) return false;
  return TimerFor(id).running;
}

int PopupMotion::DueTimer(uint32_t now_ms) const {
  int best = 0;
  uint32_t best_wait = 0;
  for (int id = kFadeTimer; id <= kPointerTimer; ++id) {
    const Timer& timer = TimerFor(id);
    if (!timer.running) continue;
    // Ticks wrap: a timer is due when its due time is not after now.
    const uint32_t overdue = now_ms - timer.due;
    // Differences above 2³¹ mean the due time is still ahead of now once the counter wraps.
    if (overdue > 0x7FFFFFFFu) continue;
    // Choosing the largest overdue fires the earliest due time first. The strict > gives ties to
    // the lower id, so fade comes before rise.
    if (best == 0 || overdue > best_wait) {
      best = id;
      best_wait = overdue;
    }
  }
  return best;
}

std::optional<uint32_t> PopupMotion::NextDue() const {
  if (closed_) return std::nullopt;
  std::optional<uint32_t> next;
  for (const Timer& timer : timers_) {
    if (!timer.running) continue;
    // The signed difference orders due times correctly across a wrap of the counter.
    if (!next || static_cast<int32_t>(timer.due - *next) < 0) next = timer.due;
  }
  return next;
}

void PopupMotion::Start(uint32_t now_ms, const ui::Rect& work_area, const ui::Rect& window, bool auto_close,
                        uint32_t delay_seconds) {
  *this = PopupMotion();
  auto_close_ = auto_close;
  delay_seconds_ = delay_seconds;
  rect_ = StartRect(work_area, window);
  StartTimer(kRiseTimer, kRisePeriodMs, now_ms);
  // The clamp keeps the due time within the half range that DueTimer and NextDue treat as past or
  // future.
  if (auto_close_)
    StartTimer(kWaitTimer, static_cast<uint32_t>(std::min<uint64_t>(DelayMs(delay_seconds), 0x7FFFFFFFu)),
               now_ms);
}

PopupMotion::Effects PopupMotion::Run(uint32_t now_ms, const std::function<ui::Rect()>& work_area,
                                      const std::function<bool()>& pointer_inside) {
  Effects effects;
  while (!closed_) {
    const int id = DueTimer(now_ms);
    if (id == 0) break;
    Timer& timer = TimerFor(id);
    const uint32_t at = timer.due;
    // The next due is advanced from the scheduled time, not from now, so a late run catches up
    // with every missed tick. A handler that stops or restarts the timer overrides this value.
    timer.due = at + timer.period;
    switch (id) {
      case kRiseTimer:
        RiseTick(work_area(), effects);
        break;
      case kWaitTimer:
        WaitTick(at);
        break;
      case kFadeTimer:
        FadeTick(effects);
        break;
      case kPointerTimer:
        PointerTick(at, pointer_inside(), effects);
        break;
    }
  }
  return effects;
}

void PopupMotion::RiseTick(const ui::Rect& work_area, Effects& effects) {
  // The work area is read again at the first step, and the rectangle is rebuilt from it. Example:
  // a 200-pixel window rises 6 pixels each step and stops at bottom − 200 after 34 steps.
  if (first_rise_) {
    rect_ = StartRect(work_area, rect_);
    window_height_ = rect_.Height();
    target_top_ = work_area.bottom - window_height_;
    first_rise_ = false;
  }
  rect_ = RiseStep(rect_, window_height_, target_top_);
  if (rect_.top == target_top_) StopTimer(kRiseTimer);
  effects.move = true;
}

void PopupMotion::WaitTick(uint32_t at_ms) {
  StopTimer(kWaitTimer);
  // The fade is counted from the wait's own due time, which keeps a late run on schedule.
  StartTimer(kFadeTimer, kFadePeriodMs, at_ms);
}

void PopupMotion::FadeTick(Effects& effects) {
  std::optional<float> next = FadeStep(opacity_);
  if (!next) {
    StopTimer(kFadeTimer);
    closed_ = true;
    effects.close = true;
    return;
  }
  opacity_ = *next;
  alpha_ = FadeAlpha(opacity_);
  effects.alpha = true;
}

PopupMotion::Effects PopupMotion::PointerEntered(uint32_t now_ms) {
  Effects effects;
  if (pointer_inside_ || closed_) return effects;
  // The pointer check polls every 200 ms for the pointer leaving; the wait is paused here and
  // rearmed in full once the pointer leaves.
  StartTimer(kPointerTimer, kPointerPeriodMs, now_ms);
  if (auto_close_) StopTimer(kWaitTimer);
  // A fade already running goes on; its next step sets its own opacity again.
  alpha_ = 255;
  effects.alpha = true;
  pointer_inside_ = true;
  return effects;
}

void PopupMotion::PointerTick(uint32_t at_ms, bool inside, Effects& effects) {
  if (inside) return;
  StopTimer(kPointerTimer);
  if (auto_close_) {
    // Leaving restarts the whole delay from this check, not the time that was left over.
    StartTimer(kWaitTimer, static_cast<uint32_t>(std::min<uint64_t>(DelayMs(delay_seconds_), 0x7FFFFFFFu)),
               at_ms);
  }
  alpha_ = kRestingAlpha;
  effects.alpha = true;
  pointer_inside_ = false;
}

void PopupMotion::Stop() {
  // Setting closed_ silences NextDue, so the window's timer is not rearmed.
  if (auto_close_) StopTimer(kFadeTimer);
  closed_ = true;
}

}  // namespace popups

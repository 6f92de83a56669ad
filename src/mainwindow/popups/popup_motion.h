#pragma once
// The timing of a popup notice, free of any window: it rises out of the bottom edge of the work
// area, may wait and then fade away, and pauses while the pointer rests on it. Four window timers
// drive it (rise 112 every 10 ms, wait 113 once after the delay, fade 111 every 50 ms, pointer
// check 114 every 200 ms); here they are a schedule run against the millisecond tick counter, so
// that the same steps are driven by real timers in the window and by a still clock in tests.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "ui/geometry.h"

namespace popups {

inline constexpr int kFadeTimer = 111;
inline constexpr int kRiseTimer = 112;
inline constexpr int kWaitTimer = 113;
inline constexpr int kPointerTimer = 114;

inline constexpr uint32_t kRisePeriodMs = 10;
inline constexpr uint32_t kFadePeriodMs = 50;
inline constexpr uint32_t kPointerPeriodMs = 200;
// Layered opacity of a notice that is neither fading nor under the pointer.
inline constexpr int kRestingAlpha = 200;
// The pointer counts as inside while it is within the window enlarged by this much.
inline constexpr int kPointerMargin = 10;

// --- The steps, as pure functions ---

// Where a window of this outer rectangle starts: right edge on the work area's right edge, top
// on the work area's bottom (just below what is visible).
ui::Rect StartRect(const ui::Rect& work_area, const ui::Rect& window);

// One rise step: up by height / 30 pixels (at least one, so a window under 30 pixels high still
// arrives), never above the target top.
ui::Rect RiseStep(const ui::Rect& rect, int window_height, int target_top);

// One fade step from the opacity (1.0 at first). Nothing when the notice is to close now;
// otherwise the new opacity, whose layered alpha is FadeAlpha(opacity).
std::optional<float> FadeStep(float opacity);
int FadeAlpha(float opacity);

// The wait before the fade, in milliseconds (computed without 32-bit overflow).
uint64_t DelayMs(uint32_t delay_seconds);

// --- The schedule ---

class PopupMotion {
 public:
  // What the window must do after the motion ran.
  struct Effects {
    bool move = false;   // move the window to Rect()
    bool alpha = false;  // set the layered opacity to Alpha()
    bool close = false;  // close the window (result 1)
  };

  // Showing: the window's outer rectangle is placed by StartRect; starts the rise, and the wait
  // when automatic close is on.
  void Start(uint32_t now_ms, const ui::Rect& work_area, const ui::Rect& window, bool auto_close,
             uint32_t delay_seconds);

  // Runs every timer tick due up to now, in time order. The work area is read again at the first
  // rise step; `pointer_inside` answers whether the pointer is within the window enlarged by
  // kPointerMargin (asked at each pointer check).
  Effects Run(uint32_t now_ms, const std::function<ui::Rect()>& work_area,
              const std::function<bool()>& pointer_inside);

  // The pointer moved over the window: pauses the wait and makes the window opaque (once until
  // the pointer has left again).
  Effects PointerEntered(uint32_t now_ms);
  // The close button: stops the fade; the window closes.
  void Stop();

  // The next tick at which something is due, or nothing when no timer runs.
  std::optional<uint32_t> NextDue() const;
  bool TimerRunning(int id) const;

  const ui::Rect& Rect() const { return rect_; }
  int Alpha() const { return alpha_; }
  float Opacity() const { return opacity_; }
  bool PointerInside() const { return pointer_inside_; }
  bool Closed() const { return closed_; }
  int TargetTop() const { return target_top_; }

 private:
  struct Timer {
    bool running = false;
    uint32_t period = 0;
    uint32_t due = 0;
  };
  Timer& TimerFor(int id);
  const Timer& TimerFor(int id) const;
  void StartTimer(int id, uint32_t period, uint32_t from_ms);
  void StopTimer(int id);
  // The running timer due first at or before now, or 0.
  int DueTimer(uint32_t now_ms) const;
  void RiseTick(const ui::Rect& work_area, Effects& effects);
  void FadeTick(Effects& effects);
  void WaitTick(uint32_t at_ms);
  void PointerTick(uint32_t at_ms, bool inside, Effects& effects);

  std::array<Timer, 4> timers_{};  // 111 .. 114
  ui::Rect rect_;
  float opacity_ = 1.0f;
  int alpha_ = kRestingAlpha;
  bool auto_close_ = false;
  uint32_t delay_seconds_ = 0;
  bool pointer_inside_ = false;
  bool first_rise_ = true;
  int window_height_ = 0;
  int target_top_ = 0;
  bool closed_ = false;
};

}  // namespace popups

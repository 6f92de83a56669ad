/*
 * Implements ManualClock with one mutex guarding all its counters. Advance moves the elapsed
 * count, the millisecond tick and the Unix seconds together. Sleepers wait on one condition
 * variable until the elapsed count reaches their target or stop is set.
 */
#include "support/manual_clock.h"

namespace testsupport {

uint32_t ManualClock::TickMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tick_;
}

int64_t ManualClock::UnixSeconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seconds_;
}

bool ManualClock::SleepFor(std::chrono::milliseconds span, const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The target is absolute in elapsed time, so two Advance(30) calls wake a sleep of 60.
  const uint64_t until = elapsed_ms_ + static_cast<uint64_t>(span.count());
  ++sleepers_;
  ++begun_[span.count()];
  wake_.notify_all();
  wake_.wait(lock, [&] { return stop.load() || elapsed_ms_ >= until; });
  --sleepers_;
  // False tells the caller the sleep ended because stop was set.
  return !stop.load();
}

void ManualClock::Interrupt() {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_.notify_all();
}

void ManualClock::Advance(std::chrono::milliseconds span) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t ms = static_cast<uint64_t>(span.count());
  elapsed_ms_ += ms;
  // tick_ wraps like a 32-bit tick, and sub_second_ms_ carries remainders: 600 ms then 500 ms add
  // one second and leave 100.
  tick_ += static_cast<uint32_t>(ms);
  sub_second_ms_ += ms;
  seconds_ += static_cast<int64_t>(sub_second_ms_ / 1000);
  sub_second_ms_ %= 1000;
  wake_.notify_all();
}

int ManualClock::Sleepers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sleepers_;
}

int ManualClock::SleepsBegunFor(std::chrono::milliseconds span) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = begun_.find(span.count());
  return it == begun_.end() ? 0 : it->second;
}

}  // namespace testsupport

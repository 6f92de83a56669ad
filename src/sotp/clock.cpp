/*
 * Implements the two clocks. SystemClock reads steady_clock for ticks and system_clock for
 * seconds, and sleeps on its own condition variable. ManualClock keeps its tick, seconds and total
 * elapsed milliseconds under one mutex. Its sleepers wait until Advance moves the elapsed count
 * past their deadline or the stop flag is set. Interrupt only notifies, so a sleeper returns early
 * only when its stop flag is already true.
 */
#include "sotp/clock.h"

namespace sotp {

uint32_t SystemClock::TickMs() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the tick wraps after about 49.7 days.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int64_t SystemClock::UnixSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool SystemClock::SleepFor(std::chrono::milliseconds span, const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  // wait_for with a predicate re-checks after spurious wakeups and returns the predicate's final
  // value, true when stopped.
  return !wake_.wait_for(lock, span, [&] { return stop.load(); });
}

void SystemClock::Interrupt() {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_.notify_all();
}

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
  // The deadline uses the 64-bit elapsed count rather than the wrapping tick, so it never wraps.
  const uint64_t until = elapsed_ms_ + static_cast<uint64_t>(span.count());
  ++sleepers_;
  ++begun_[span.count()];
  wake_.notify_all();
  wake_.wait(lock, [&] { return stop.load() || elapsed_ms_ >= until; });
  --sleepers_;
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
  tick_ += static_cast<uint32_t>(ms);
  sub_second_ms_ += ms;
  // Whole seconds carry over from the leftover milliseconds: with 700 leftover and an advance of
  // 500, the total is 1200, seconds grow by 1 and 200 stay.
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
  // A span never slept counts as 0.
  return it == begun_.end() ? 0 : it->second;
}

Clock& DefaultClock() {
  // Never destroyed: the process-wide client's threads may still wait on it while the process
  // ends.
  static SystemClock* clock = new SystemClock;
  return *clock;
}

}  // namespace sotp

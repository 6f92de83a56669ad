#include "platform/clock.h"

namespace platform {

uint32_t SystemClock::TickMs() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int64_t SystemClock::UnixSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool SystemClock::SleepFor(std::chrono::milliseconds span, const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !wake_.wait_for(lock, span, [&] { return stop.load(); });
}

void SystemClock::Interrupt() {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_.notify_all();
}

Clock& DefaultClock() {
  // Never destroyed: the process-wide client's threads may still wait on it while the process
  // ends.
  static SystemClock* clock = new SystemClock;
  return *clock;
}

}  // namespace platform

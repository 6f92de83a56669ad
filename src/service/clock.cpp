/*
 * Supplies the process-wide real clock: ticks from the monotonic steady clock in milliseconds, and
 * wall time from std::time.
 */
#include "service/clock.h"

#include <chrono>

namespace service {
namespace {

class SteadySystemClock : public Clock {
 public:
  uint32_t Ticks() const override {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeping only the low 32 bits makes the count wrap, which unsigned tick differences allow
    // for.
    return static_cast<uint32_t>(ms.count());
  }
  std::time_t Now() const override { return std::time(nullptr); }
};

}  // namespace

const Clock& SystemClock() {
  static const SteadySystemClock clock;
  return clock;
}

}  // namespace service

#pragma once
// Time sources of the service layer, replaceable in tests so that timing rules run without
// sleeping: a 32-bit millisecond tick counter (differences taken unsigned) and the wall clock.
#include <atomic>
#include <cstdint>
#include <ctime>

namespace service {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps after about 49 days.
  virtual uint32_t Ticks() const = 0;
  // Seconds since 1970-01-01 UTC.
  virtual std::time_t Now() const = 0;
};

// The steady clock and the system's wall clock.
const Clock& SystemClock();

// A clock that moves only when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint32_t ticks = 1000, std::time_t now = 1700000000) : ticks_(ticks), now_(now) {}
  uint32_t Ticks() const override { return ticks_.load(); }
  std::time_t Now() const override { return now_.load(); }
  void Advance(uint32_t ms) {
    ticks_ += ms;
    now_ += ms / 1000;
  }
  void SetTicks(uint32_t ticks) { ticks_ = ticks; }

 private:
  std::atomic<uint32_t> ticks_;
  std::atomic<std::time_t> now_;
};

}  // namespace service

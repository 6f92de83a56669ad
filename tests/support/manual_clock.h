#pragma once
// A clock that tests move by hand, so that timing rules run without sleeping.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/clock.h"

namespace testsupport {

class ManualClock : public platform::Clock {
 public:
  explicit ManualClock(uint32_t start_tick = 1000, int64_t start_seconds = 1'700'000'000)
      : tick_(start_tick), seconds_(start_seconds) {}
  uint32_t TickMs() const override;
  int64_t UnixSeconds() const override;
  bool SleepFor(std::chrono::milliseconds span, const std::atomic<bool>& stop) override;
  void Interrupt() override;

  // Moves both clocks forward and wakes the sleepers whose time has come.
  void Advance(std::chrono::milliseconds span);
  // Sleepers currently waiting (so a test knows a thread reached its pause).
  int Sleepers() const;
  // How many sleeps of exactly this span have begun so far.
  int SleepsBegunFor(std::chrono::milliseconds span) const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t elapsed_ms_ = 0;
  uint32_t tick_;
  int64_t seconds_;
  uint64_t sub_second_ms_ = 0;
  int sleepers_ = 0;
  std::map<int64_t, int> begun_;
};

}  // namespace testsupport

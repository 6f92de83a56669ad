#pragma once
// Time for every timing rule of the program: a 32-bit millisecond tick counter, the wall clock in
// seconds, and interruptible sleeps. SystemClock is the real one; tests put a clock of their own
// in its place so that keep-alive, retransmission, probes and pacing are tested without sleeping.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, wrapping at 2^32; spans are unsigned differences.
  virtual uint32_t TickMs() const = 0;
  // Seconds since 1970-01-01 UTC.
  virtual int64_t UnixSeconds() const = 0;
  // Sleeps for the span, or until *stop is true and Interrupt() was called; false when stopped.
  virtual bool SleepFor(std::chrono::milliseconds span, const std::atomic<bool>& stop) = 0;
  // Wakes every sleeper so that it looks at its stop flag again.
  virtual void Interrupt() = 0;
};

class SystemClock : public Clock {
 public:
  uint32_t TickMs() const override;
  int64_t UnixSeconds() const override;
  bool SleepFor(std::chrono::milliseconds span, const std::atomic<bool>& stop) override;
  void Interrupt() override;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
};

// The clock of the process.
Clock& DefaultClock();

}  // namespace platform

#pragma once
// Time for the session's timing rules: a 32-bit millisecond tick counter, the wall clock in
// seconds, and interruptible sleeps. SystemClock is the real one; ManualClock lets tests move time
// by hand so that keep-alive, retransmission and probes are tested without sleeping.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace sotp {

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

class ManualClock : public Clock {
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

// The clock of the process.
Clock& DefaultClock();

}  // namespace sotp

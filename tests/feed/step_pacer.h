#pragma once
// A deletion pacer that the test steps by hand: every pause is recorded and blocks until the test
// lets it pass (or the deleter stops), so the pacing is checked without waiting for real time.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <vector>

#include "mainwindow/feed/row_deleter.h"
#include "support/wait.h"

namespace feed::testing {

class StepPacer : public DeletionPacer {
 public:
  bool Pause(std::chrono::milliseconds delay, std::stop_token stop) override {
    std::unique_lock<std::mutex> lock(mutex_);
    pauses_.push_back(delay);
    changed_.notify_all();
    if (!changed_.wait(lock, stop, [&] { return passes_ > 0; })) return false;
    --passes_;
    return true;
  }

  // Lets the next `count` pauses pass.
  void Pass(int count = 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    passes_ += count;
    changed_.notify_all();
  }

  // Every pause asked for so far, the one waiting now included.
  std::vector<std::chrono::milliseconds> Pauses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pauses_;
  }

  // Waits until the deleter has asked for `count` pauses and lets none pass meanwhile.
  bool WaitForPauses(size_t count) {
    return testsupport::WaitFor([&] {
      std::lock_guard<std::mutex> lock(mutex_);
      return pauses_.size() >= count && passes_ == 0;
    });
  }

  // Lets one pause pass and waits until the deleter is blocked in the next one.
  bool Step() {
    size_t asked = Pauses().size();
    Pass();
    return WaitForPauses(asked + 1);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::vector<std::chrono::milliseconds> pauses_;
  int passes_ = 0;
};

}  // namespace feed::testing

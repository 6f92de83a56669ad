#pragma once
// RowDeleter: frees the rows a list discards, off the painting path. A reset hands all the old
// rows over as one batch; a thread of the deleter takes the oldest batch every 20 ms and
// frees its rows one by one, 10 ms apart, so that discarding a large store never blocks painting.
// Destroying the deleter stops the thread between two rows, joins it and frees what is left at
// once, so no thread outlives the list.
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "mainwindow/feed/message_element.h"

namespace feed {

using RowSlots = std::vector<std::unique_ptr<CMessageElementUI>>;

// The waits of the deletion thread; tests replace it to step through the pacing.
class DeletionPacer {
 public:
  virtual ~DeletionPacer() = default;
  // Waits `delay`, or less when stop is requested. False when stop was requested.
  virtual bool Pause(std::chrono::milliseconds delay, std::stop_token stop) = 0;
};

// Waits in real time.
std::shared_ptr<DeletionPacer> RealTimePacer();

class RowDeleter {
 public:
  static constexpr std::chrono::milliseconds kLoopInterval{20};
  static constexpr std::chrono::milliseconds kRowInterval{10};

  explicit RowDeleter(std::shared_ptr<DeletionPacer> pacer = RealTimePacer());
  ~RowDeleter();
  RowDeleter(const RowDeleter&) = delete;
  RowDeleter& operator=(const RowDeleter&) = delete;

  // Queues the rows for deletion (O(1): the array is moved, not copied).
  void Enqueue(RowSlots batch);
  // Batches queued and not yet taken by the thread.
  size_t QueuedBatches() const;
  // True when nothing is queued and the thread holds no batch.
  bool Idle() const;

 private:
  void Run(std::stop_token stop);

  std::shared_ptr<DeletionPacer> pacer_;
  mutable std::mutex mutex_;
  std::deque<RowSlots> queue_;
  bool busy_ = false;
  std::jthread thread_;  // last: started after everything it uses exists
};

}  // namespace feed

#include "mainwindow/feed/row_deleter.h"

#include <condition_variable>

namespace feed {

namespace {

class RealTime : public DeletionPacer {
 public:
  bool Pause(std::chrono::milliseconds delay, std::stop_token stop) override {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait_for(lock, stop, delay, [] { return false; });
    return !stop.stop_requested();
  }
};

}  // namespace

std::shared_ptr<DeletionPacer> RealTimePacer() {
  return std::make_shared<RealTime>();
}

RowDeleter::RowDeleter(std::shared_ptr<DeletionPacer> pacer)
    : pacer_(std::move(pacer)), thread_([this](std::stop_token stop) { Run(stop); }) {}

RowDeleter::~RowDeleter() {
  thread_.request_stop();
  thread_.join();
  // The thread stops between two rows; whatever it did not reach is freed here, at once.
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
}

void RowDeleter::Enqueue(RowSlots batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(batch));
}

size_t RowDeleter::QueuedBatches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

bool RowDeleter::Idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.empty() && !busy_;
}

void RowDeleter::Run(std::stop_token stop) {
  while (pacer_->Pause(kLoopInterval, stop)) {
    RowSlots batch;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) continue;
      batch = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
    }
    for (auto& row : batch) {
      if (!row) continue;  // a slot never painted holds no row and costs no wait
      if (!pacer_->Pause(kRowInterval, stop)) break;
      row.reset();
    }
    batch = RowSlots();  // on stop, the rows not reached are freed here at once
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = false;
  }
}

}  // namespace feed

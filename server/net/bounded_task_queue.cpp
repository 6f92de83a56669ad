/*
 * Runs tasks on a fixed pool of worker threads fed from one mutex-guarded deque. enqueue adds a
 * task, drops the oldest waiting ones past the bound and wakes one worker. Each worker loops in
 * Work until shutdown leaves the line empty. shutdown marks stopping once and joins every worker.
 */
#include "net/bounded_task_queue.h"

#include <algorithm>

namespace freightd {

BoundedTaskQueue::BoundedTaskQueue(size_t workers, size_t max_waiting, std::function<void(Task)> shed)
    : max_waiting_(max_waiting), shed_(std::move(shed)) {
  // A worker count of 0 still gives one worker.
  for (size_t i = 0; i < std::max<size_t>(1, workers); ++i) workers_.emplace_back([this] { Work(); });
}

BoundedTaskQueue::~BoundedTaskQueue() {
  shutdown();
}

void BoundedTaskQueue::enqueue(Task task) {
  std::vector<Task> shed;
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(task));
    // Idle workers raise the bound; e.g. with max_waiting_ 256 and 3 idle workers, 259 tasks may
    // wait, and a 260th sheds the front one.
    while (waiting_.size() > max_waiting_ + idle_) {
      shed.push_back(std::move(waiting_.front()));
      waiting_.pop_front();
    }
  }
  ready_.notify_one();
  // Shed tasks run after the lock is released, so shed_ does not hold up the workers.
  for (auto& t : shed) shed_(std::move(t));
}

void BoundedTaskQueue::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void BoundedTaskQueue::Work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      --idle_;
      // What is waiting at shutdown is still run: each task closes its connection.
      if (waiting_.empty()) return;
      task = std::move(waiting_.front());
      waiting_.pop_front();
    }
    task();
  }
}

}  // namespace freightd

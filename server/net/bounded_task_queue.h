#pragma once
// The HTTP port's workers and the accepted connections waiting for one. The waiting line (beyond
// what idle workers are about to take) is bounded: past it the connection that has waited longest is shed
// (its client has most likely given up already), so a flood of connections cannot pile up descriptors and
// memory behind busy workers.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace freightd {

class BoundedTaskQueue final : public httplib::TaskQueue {
 public:
  using Task = std::function<void()>;
  // `shed` is given each task dropped from the line, on the thread that enqueued the newer one;
  // it must finish the task's business quickly (close its connection).
  BoundedTaskQueue(size_t workers, size_t max_waiting, std::function<void(Task)> shed);
  ~BoundedTaskQueue() override;

  void enqueue(Task task) override;
  void shutdown() override;

 private:
  void Work();

  const size_t max_waiting_;
  const std::function<void(Task)> shed_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> waiting_;
  size_t idle_ = 0;  // workers waiting for a task: what they are about to take is not kept waiting
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace freightd

#pragma once
// ThreadSet: threads that can all be stopped and joined. Finished ones are joined as new ones start,
// so short-lived threads (probes, connection tasks) do not accumulate.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace sotp {

class ThreadSet {
 public:
  ThreadSet() = default;
  ThreadSet(const ThreadSet&) = delete;
  ThreadSet& operator=(const ThreadSet&) = delete;
  ~ThreadSet() { JoinAll(); }

  // Runs the work on a new thread; false (and nothing runs) once JoinAll was called.
  bool Spawn(std::function<void()> work);
  // Refuses new threads and joins every one.
  void JoinAll();

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;
  bool closed_ = false;
};

}  // namespace sotp

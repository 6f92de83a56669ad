/*
 * Keeps a set of threads that Spawn starts and JoinAll joins. Each entry pairs its thread with a
 * shared done flag, which the thread's lambda sets once its work returns. Spawn uses those flags
 * to join the finished threads before it adds a new one. JoinAll closes the set, so later Spawn
 * calls return false, and then joins what is left outside the mutex.
 */
#include "sotp/thread_set.h"

namespace sotp {

bool ThreadSet::Spawn(std::function<void()> work) {
  std::list<Entry> finished;
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->done->load()) {
      // splice moves the node out together with its thread, so nothing is copied; the
      // post-increment moves the iterator on before its node leaves the list.
      finished.splice(finished.end(), entries_, it++);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  entries_.push_back(Entry{std::thread([work = std::move(work), done] {
                             work();
                             done->store(true);
                           }),
                           done});
  // The lock is still held here, but each of these threads has already stored done, so join only
  // waits for it to exit.
  for (Entry& e : finished) e.thread.join();  // they have returned from their work already
  return true;
}

void ThreadSet::JoinAll() {
  for (;;) {
    std::list<Entry> all;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
      // The swap is done under the lock and the joins after it, so work that is still running can
      // call Spawn (and get false) without deadlocking on mutex_.
      all.swap(entries_);
    }
    if (all.empty()) return;
    for (Entry& e : all) {
      if (e.thread.get_id() != std::this_thread::get_id())
        e.thread.join();
      else
        e.thread.detach();  // cannot happen: no thread of the set stops its own set
    }
  }
}

}  // namespace sotp

/*
 * Guards one key-ordered map of tasks with a single mutex; every method runs under it, and so does
 * the whole re-publishing pass.
 */
#include "service/resend_schedule.h"

namespace service {

void ResendTable::AddResendTask(const ResendTask& task) {
  std::lock_guard lock(mutex_);
  tasks_.emplace(task.key, task);
}

void ResendTable::RemoveResendTask(int32_t key) {
  std::lock_guard lock(mutex_);
  tasks_.erase(key);
}

void ResendTable::GetResendTasks(std::vector<ResendTask>& tasks) const {
  std::lock_guard lock(mutex_);
  tasks.clear();
  for (const auto& [key, task] : tasks_) tasks.push_back(task);
}

void ResendTable::ClearResendTasks() {
  std::lock_guard lock(mutex_);
  tasks_.clear();
}

int ResendTable::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(tasks_.size());
}

void ResendTable::RunPass(uint32_t now, const Sender& send) {
  std::lock_guard lock(mutex_);
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    ResendTask& task = it->second;
    // Unsigned subtraction survives tick wrap: last_send 4294960000 and now 5000 give 12296 ms,
    // which is 0 whole minutes.
    const uint32_t elapsed_minutes = (now - task.last_send) / 60000u;
    // An interval of zero or less sends on every pass.
    if (task.interval_minutes > 0 && elapsed_minutes < static_cast<uint32_t>(task.interval_minutes)) {
      ++it;
      continue;
    }
    send(task);
    --task.remaining;
    task.last_send = now;
    // A task added with remaining 0 drops to -1 and is removed after its one send.
    it = task.remaining <= 0 ? tasks_.erase(it) : std::next(it);
  }
}

}  // namespace service

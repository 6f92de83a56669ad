#pragma once
// Re-publishing tasks: a notice published again a given number of times at an interval. The
// table is shared by the user interface (add, remove, list) and the re-publishing thread (passes).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace service {

struct ResendTask {
  std::string text;  // as the user wrote it; the member-number prefix is added at each send
  std::string telephone;
  std::string start_city;
  std::string destination_city;
  int32_t type = 0;
  int32_t key = 0;
  int32_t interval_minutes = 0;
  uint32_t last_send = 0;  // tick count of the last send (or of creation)
  int32_t remaining = 0;
};

class ResendTable {
 public:
  // Sends one task again; called with the table lock held.
  using Sender = std::function<void(const ResendTask&)>;

  // Inserts the task under its key; a key already present keeps its task.
  void AddResendTask(const ResendTask& task);
  void RemoveResendTask(int32_t key);
  // Replaces `tasks` with a copy of every task, in ascending key order.
  void GetResendTasks(std::vector<ResendTask>& tasks) const;
  void ClearResendTasks();
  int Count() const;

  // One pass at tick `now`: every task whose interval has passed since its last send (total
  // elapsed time, so a late pass still sends) is sent, counted down, re-armed at `now`, and
  // removed after its last send. A send that could not go out counts as well.
  void RunPass(uint32_t now, const Sender& send);

 private:
  mutable std::mutex mutex_;
  std::map<int32_t, ResendTask> tasks_;
};

}  // namespace service

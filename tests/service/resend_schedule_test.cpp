/*
 * Drives ResendTable with explicit millisecond tick values. AddResendTask stores tasks by key.
 * RunPass hands each task whose interval has passed since last_send to the Sender, counts its
 * remaining sends down, and drops it after its last send. Task builds a task whose text names its
 * key, and Recorder collects the sent keys in order.
 */
#include "service/resend_schedule.h"

#include <gtest/gtest.h>

namespace service {
namespace {

// One minute in ticks of the millisecond counter.
constexpr uint32_t kMinute = 60000;

ResendTask Task(int32_t key, int32_t interval, int32_t remaining, uint32_t last_send) {
  ResendTask task;
  task.key = key;
  task.text = "text " + std::to_string(key);
  task.interval_minutes = interval;
  task.remaining = remaining;
  task.last_send = last_send;
  return task;
}

struct Recorder {
  std::vector<int32_t> sent;
  ResendTable::Sender Sender() {
    return [this](const ResendTask& task) { sent.push_back(task.key); };
  }
};

TEST(ResendSchedule, SendsWhenDueCountsDownAndRemovesAfterTheLastSend) {
  ResendTable table;
  Recorder recorder;
  const uint32_t start = 5 * kMinute;
  // The task was last sent 6 minutes before start with a 5-minute interval, so the pass at start
  // finds it overdue.
  table.AddResendTask(Task(1, 5, 2, start - 6 * kMinute));

  table.RunPass(start, recorder.Sender());
  EXPECT_EQ(recorder.sent, std::vector<int32_t>{1});
  std::vector<ResendTask> tasks;
  table.GetResendTasks(tasks);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].remaining, 1);
  // Sending moves last_send to the pass time and counts remaining down from 2 to 1.
  EXPECT_EQ(tasks[0].last_send, start);

  table.RunPass(start + 4 * kMinute, recorder.Sender());  // not yet
  EXPECT_EQ(recorder.sent.size(), 1u);
  table.RunPass(start + 5 * kMinute, recorder.Sender());
  EXPECT_EQ(recorder.sent, (std::vector<int32_t>{1, 1}));
  // The send at start + 5 minutes uses up the last remaining send, and the task is removed.
  EXPECT_EQ(table.Count(), 0);
}

TEST(ResendSchedule, LongIntervalsAndLatePassesStillSend) {
  ResendTable table;
  Recorder recorder;
  table.AddResendTask(Task(1, 60, 3, 0));
  table.AddResendTask(Task(2, 5, 3, 0));
  table.RunPass(59 * kMinute, recorder.Sender());
  // At 59 minutes only the 5-minute task is due. The hourly one, last sent at 0, waits for minute
  // 60.
  EXPECT_EQ(recorder.sent, std::vector<int32_t>{2});
  // 60 minutes after its last send the hourly task is due.
  table.RunPass(60 * kMinute, recorder.Sender());
  EXPECT_EQ(recorder.sent, (std::vector<int32_t>{2, 1}));
  // A pass 62 minutes late (a machine that slept): both are overdue; the 5-minute task is not
  // judged by the 2 minutes beyond the full hour.
  table.RunPass(59 * kMinute + 62 * kMinute, recorder.Sender());
  EXPECT_EQ(recorder.sent, (std::vector<int32_t>{2, 1, 1, 2}));
}

TEST(ResendSchedule, TickCounterWrapAroundIsAnElapsedTime) {
  ResendTable table;
  Recorder recorder;
  // last_send is one minute before the 32-bit counter wraps. At tick 240000 the unsigned
  // difference is 240000 + 60000 + 1 = 300001 ms, just past 5 minutes, so the task is due.
  table.AddResendTask(Task(1, 5, 1, 0xFFFFFFFFu - kMinute));
  table.RunPass(4 * kMinute, recorder.Sender());
  EXPECT_EQ(recorder.sent, std::vector<int32_t>{1});
}

TEST(ResendSchedule, TableKeepsFirstTaskOfAKeyListsInKeyOrderAndRemoves) {
  ResendTable table;
  table.AddResendTask(Task(7, 5, 1, 0));
  table.AddResendTask(Task(3, 5, 1, 0));
  ResendTask duplicate = Task(7, 9, 9, 0);
  table.AddResendTask(duplicate);
  // The output vector is replaced, so the placeholder task 99 does not survive.
  std::vector<ResendTask> tasks{Task(99, 1, 1, 0)};
  table.GetResendTasks(tasks);
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].key, 3);
  EXPECT_EQ(tasks[1].key, 7);
  // A second task with key 7 is ignored, and the first one's 5-minute interval stays.
  EXPECT_EQ(tasks[1].interval_minutes, 5);

  table.RemoveResendTask(3);
  Recorder recorder;
  table.RunPass(10 * kMinute, recorder.Sender());
  EXPECT_EQ(recorder.sent, std::vector<int32_t>{7});

  table.AddResendTask(Task(1, 5, 5, 0));
  table.ClearResendTasks();
  EXPECT_EQ(table.Count(), 0);
}

TEST(ResendSchedule, TaskWithoutRemainingSendsOnceAndIsRemoved) {
  ResendTable table;
  Recorder recorder;
  table.AddResendTask(Task(1, 1, 0, 0));
  // A task with remaining 0 sends once at 1 minute and is then gone, so the 3-minute pass sends
  // nothing.
  table.RunPass(kMinute, recorder.Sender());
  table.RunPass(3 * kMinute, recorder.Sender());
  EXPECT_EQ(recorder.sent, std::vector<int32_t>{1});
  EXPECT_EQ(table.Count(), 0);
}

}  // namespace
}  // namespace service

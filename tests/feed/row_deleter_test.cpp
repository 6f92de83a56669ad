#include "mainwindow/feed/row_deleter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "counted_row.h"
#include "step_pacer.h"
#include "support/wait.h"

namespace feed {
namespace {

using std::chrono::milliseconds;
using testing::Counted;
using testing::StepPacer;

const milliseconds kLoop{20};
const milliseconds kRow{10};

// A batch as a reset hands it over: rows where slots were painted or filled, nulls elsewhere.
RowSlots Batch(std::atomic<int>* freed, const std::vector<bool>& filled) {
  RowSlots slots;
  for (bool f : filled) slots.push_back(f ? Counted(freed) : nullptr);
  return slots;
}

TEST(RowDeleterTest, FreesOneRowPerPauseOldestBatchFirst) {
  auto pacer = std::make_shared<StepPacer>();
  RowDeleter deleter(pacer);
  ASSERT_TRUE(pacer->WaitForPauses(1));
  EXPECT_TRUE(deleter.Idle());

  std::atomic<int> first{0}, second{0};
  deleter.Enqueue(Batch(&first, {true, false, false, true, true}));
  deleter.Enqueue(Batch(&second, {false, true}));
  EXPECT_EQ(deleter.QueuedBatches(), 2u);
  EXPECT_FALSE(deleter.Idle());

  ASSERT_TRUE(pacer->Step());  // the loop wait ends: the oldest batch is taken
  EXPECT_EQ(deleter.QueuedBatches(), 1u);
  EXPECT_EQ(first.load(), 0) << "each row waits its own pause before it is freed";
  for (int expected = 1; expected <= 3; ++expected) {
    ASSERT_TRUE(pacer->Step());
    EXPECT_EQ(first.load(), expected);
    EXPECT_EQ(second.load(), 0);
  }
  ASSERT_TRUE(pacer->Step());  // next loop: the second batch
  ASSERT_TRUE(pacer->Step());
  EXPECT_EQ(second.load(), 1);
  EXPECT_TRUE(testsupport::WaitFor([&] { return deleter.Idle(); }));

  // A loop wait, then one row wait per row; empty slots cost no wait.
  const std::vector<milliseconds> expected = {kLoop, kRow, kRow, kRow, kLoop, kRow, kLoop};
  EXPECT_EQ(pacer->Pauses(), expected);
}

TEST(RowDeleterTest, IdleLoopOnlyWaits) {
  auto pacer = std::make_shared<StepPacer>();
  RowDeleter deleter(pacer);
  ASSERT_TRUE(pacer->WaitForPauses(1));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pacer->Step());
  EXPECT_EQ(pacer->Pauses(), std::vector<milliseconds>(4, kLoop));
  // A batch of empty slots only is dropped within one loop.
  std::atomic<int> freed{0};
  deleter.Enqueue(Batch(&freed, std::vector<bool>(1000, false)));
  ASSERT_TRUE(pacer->Step());
  EXPECT_TRUE(deleter.Idle());
  EXPECT_EQ(pacer->Pauses().back(), kLoop);
}

TEST(RowDeleterTest, DestructionStopsBetweenRowsAndFreesTheRest) {
  std::atomic<int> freed{0};
  auto pacer = std::make_shared<StepPacer>();
  {
    RowDeleter deleter(pacer);
    deleter.Enqueue(Batch(&freed, {true, true, true, true, true}));
    deleter.Enqueue(Batch(&freed, {true, false, true}));
    ASSERT_TRUE(pacer->WaitForPauses(1));
    ASSERT_TRUE(pacer->Step());
    ASSERT_TRUE(pacer->Step());
    ASSERT_TRUE(pacer->Step());
    ASSERT_EQ(freed.load(), 2);
    // The pacer never lets the next pause pass: only the stop request can end it.
  }
  EXPECT_EQ(freed.load(), 7);
}

TEST(RowDeleterTest, RealTimePacingFreesRowsAndStopsPromptly) {
  std::atomic<int> freed{0};
  {
    RowDeleter deleter;
    deleter.Enqueue(Batch(&freed, {true, false, true, true}));
    EXPECT_TRUE(testsupport::WaitFor([&] { return freed.load() == 3; }));
    EXPECT_TRUE(testsupport::WaitFor([&] { return deleter.Idle(); }));
    // Ten seconds of paced work queued: destruction must not wait for it.
    deleter.Enqueue(Batch(&freed, std::vector<bool>(1000, true)));
  }
  EXPECT_EQ(freed.load(), 1003);
}

}  // namespace
}  // namespace feed

/*
 * Checks FirstKeptSlot, which gives the first slot a feed still keeps once live rows appended
 * after the announced slots pass a cap; every case runs through one table.
 */
#include "mainwindow/feed/live_row_cap.h"

#include <gtest/gtest.h>

#include <climits>

namespace feed {
namespace {

TEST(LiveRowCapTest, FirstKeptSlot) {
  struct Case {
    const char* what;
    int32_t first_slot, announced, slot_count, cap;
    int32_t kept;
  };
  // Past the cap the kept slot is slot_count minus cap. For example, 104 - 3 gives 101, so all 100
  // announced slots go together with the oldest live one. A cap below one acts as one, so 5 - 1
  // gives 4.
  const Case cases[] = {
      {"no live rows", 0, 100, 100, 3, 0},
      {"live rows up to the cap", 0, 100, 103, 3, 0},
      {"one past the cap: the announced slots go with the oldest live one", 0, 100, 104, 3, 101},
      {"capped already: one slot per append", 101, 100, 105, 3, 102},
      {"a list of live rows only", 0, 0, 11, 10, 1},
      {"a huge announced length is kept until the cap is crossed", 0, INT_MAX - 3, INT_MAX - 1, 2, 0},
      {"...and dropped whole when it is", 0, INT_MAX - 3, INT_MAX, 2, INT_MAX - 2},
      {"a cap below one keeps the newest slot", 0, 0, 5, 0, 4},
      {"a negative cap too", 0, 0, 5, INT_MIN, 4},
      {"negative announced length", 0, -5, 2, 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstKeptSlot(c.first_slot, c.announced, c.slot_count, c.cap), c.kept) << c.what;
  }
}

}  // namespace
}  // namespace feed

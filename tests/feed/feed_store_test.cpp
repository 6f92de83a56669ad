#include "mainwindow/feed/feed_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>

#include "counted_row.h"
#include "mainwindow/feed/feed_counter.h"
#include "step_pacer.h"

namespace feed {
namespace {

using testing::Counted;
using testing::Notice;

int owner_tag;  // stands for the list that owns the rows

// A store that frees discarded rows at once, so tests see the effect of an operation directly.
FeedStore ImmediateStore() {
  return FeedStore(&owner_tag, nullptr);
}

TEST(FeedStoreTest, PageNoticesLandAtTheirLineSlot) {
  struct Case {
    int32_t line_num;
    int32_t slot;  // -1: discarded
    int32_t display_row;
  };
  const Case cases[] = {
      {0, 99, 0},                        // newest line: the top display row
      {99, 0, 99},                       // oldest line: the last display row
      {30, 69, 30},      {100, -1, -1},  // beyond the announced length
      {INT_MAX, -1, -1}, {-1, -1, -1},   // slot N does not exist while nothing was appended
      {INT_MIN, -1, -1},
  };
  std::atomic<int> freed{0};  // outlives the store, which keeps the placed rows
  FeedStore store = ImmediateStore();
  store.Reset(100);
  ASSERT_EQ(store.SlotCount(), 100);
  ASSERT_EQ(store.Announced(), 100);
  for (const Case& c : cases) {
    int freed_before = freed.load();
    bool placed = store.Place(Counted(&freed, "line " + std::to_string(c.line_num)), c.line_num);
    EXPECT_EQ(placed, c.slot >= 0) << c.line_num;
    EXPECT_EQ(freed.load() - freed_before, placed ? 0 : 1)
        << "a notice that does not fit is destroyed: " << c.line_num;
    if (!placed) continue;
    CMessageElementUI* row = store.RowAt(c.slot);
    ASSERT_NE(row, nullptr) << c.line_num;
    EXPECT_EQ(row->Message, "line " + std::to_string(c.line_num));
    EXPECT_EQ(row->Position(), c.slot);
    EXPECT_EQ(row->Owner(), &owner_tag);
    EXPECT_EQ(store.DisplayRowOfSlot(c.slot), c.display_row);
    EXPECT_EQ(store.SlotOfDisplayRow(c.display_row), c.slot);
  }
  EXPECT_EQ(store.SlotCount(), 100);
  EXPECT_EQ(store.SlotOfDisplayRow(100), -1);
  EXPECT_EQ(store.SlotOfDisplayRow(-1), -1);
  EXPECT_EQ(store.RowAt(100), nullptr);
  EXPECT_EQ(store.RowAt(50), nullptr);  // never filled: empty
}

TEST(FeedStoreTest, SameLineTwiceKeepsTheLaterRecord) {
  std::atomic<int> freed{0};
  FeedStore store = ImmediateStore();
  store.Reset(10);
  ASSERT_TRUE(store.Place(Counted(&freed, "first"), 3));
  CMessageElementUI* placeholder = store.EnsureRow(2);  // a painted empty slot
  ASSERT_TRUE(placeholder->IsPlaceholder());
  ASSERT_TRUE(store.Place(Counted(&freed, "second"), 3));
  EXPECT_EQ(freed.load(), 1);
  EXPECT_EQ(store.RowAt(6)->Message, "second");
  ASSERT_TRUE(store.Place(Notice("over placeholder"), 7));
  EXPECT_EQ(store.RowAt(2)->Message, "over placeholder");
  EXPECT_EQ(store.RowAt(2)->Position(), 2);
  EXPECT_FALSE(store.Place(nullptr, 1));
}

TEST(FeedStoreTest, PageOfSlot) {
  FeedStore store = ImmediateStore();
  store.Reset(100);
  store.Append(Notice("live"));
  struct Case {
    int32_t slot;
    int32_t page;
  };
  for (const Case& c : {Case{99, 1}, Case{70, 1}, Case{69, 2}, Case{40, 2}, Case{39, 3}, Case{10, 3},
                        Case{9, 4}, Case{0, 4}, Case{100, 0}, Case{-1, 0}}) {
    EXPECT_EQ(store.PageOfSlot(c.slot), c.page) << c.slot;
  }
}

TEST(FeedStoreTest, LiveNoticeBecomesTheNewestRowAndCounts) {
  FeedStore store = ImmediateStore();
  FeedCounter city_count;
  store.Reset(city_count.SetFromCountReply(100));
  store.Append(Notice("新货源"));
  EXPECT_EQ(city_count.AddLiveNotice(), 101);
  ASSERT_EQ(store.SlotCount(), 101);
  EXPECT_EQ(store.Announced(), 100);
  CMessageElementUI* row = store.RowAt(100);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Position(), 100);
  EXPECT_EQ(row->Owner(), &owner_tag);
  EXPECT_EQ(store.SlotOfDisplayRow(0), 100);
  // Page notices keep landing at their slots below the appended ones.
  ASSERT_TRUE(store.Place(Notice("line 0"), 0));
  EXPECT_EQ(store.RowAt(99)->Message, "line 0");
  EXPECT_EQ(store.SlotOfDisplayRow(1), 99);
  // Slot N is the appended notice now, so a page notice for line -1 replaces it.
  ASSERT_TRUE(store.Place(Notice("line -1"), -1));
  EXPECT_EQ(store.RowAt(100)->Message, "line -1");
}

TEST(FeedStoreTest, AppendKeepsTheRowsBeingReadInPlaceWhenNotFollowing) {
  FeedStore store = ImmediateStore();
  store.Reset(100);
  FeedView& view = store.View();
  view.scroll_bar_visible = true;
  view.scroll_range = 88;
  view.rows_painted = 12;
  view.automatic_scrolling = false;
  view.first_displayed_row = view.scroll_position = 40;
  int32_t top_slot = store.SlotOfDisplayRow(40);
  for (int i = 0; i < 3; ++i) store.Append(Notice("live " + std::to_string(i)));
  EXPECT_EQ(view.first_displayed_row, 43);
  EXPECT_EQ(view.scroll_position, 43);
  EXPECT_EQ(view.scroll_range, 91);
  EXPECT_EQ(store.SlotOfDisplayRow(view.first_displayed_row), top_slot);

  // Following the newest notice: the view stays at the top and shows it first.
  SCOPED_TRACE("automatic scrolling");
  view.automatic_scrolling = true;
  view.first_displayed_row = view.scroll_position = 0;
  store.Append(Notice("newest"));
  EXPECT_EQ(view.first_displayed_row, 0);
  EXPECT_EQ(view.scroll_range, 91);
  EXPECT_EQ(store.RowAt(store.SlotOfDisplayRow(0))->Message, "newest");

  // Without a scroll bar there is nothing to move.
  view.automatic_scrolling = false;
  view.scroll_bar_visible = false;
  store.Append(Notice("short list"));
  EXPECT_EQ(view.first_displayed_row, 0);
}

// A flood of live notices: past the cap the oldest rows go (the announced ones first), their
// slots read as outside the store, and the rows being read stay in view while they exist.
TEST(FeedStoreTest, LiveRowsPastTheCapDropTheOldest) {
  std::atomic<int> freed{0};
  FeedStore store(&owner_tag, nullptr, 3);
  store.Reset(5);
  for (int32_t line = 0; line < 5; ++line) ASSERT_TRUE(store.Place(Counted(&freed), line));
  FeedView& view = store.View();
  view.scroll_bar_visible = true;
  view.rows_painted = 2;
  view.automatic_scrolling = false;
  view.scroll_range = 6;
  view.first_displayed_row = view.scroll_position = 6;  // reading the oldest rows
  for (int i = 0; i < 3; ++i) store.Append(Counted(&freed, "live " + std::to_string(i)));
  EXPECT_EQ(freed.load(), 0) << "up to the cap nothing goes";
  EXPECT_EQ(store.RowCount(), 8);
  EXPECT_EQ(view.first_displayed_row, 9) << "still on the same rows";

  store.Append(Counted(&freed, "live 3"));
  EXPECT_EQ(freed.load(), 6) << "the five announced rows and the oldest live one";
  EXPECT_EQ(store.FirstSlot(), 6);
  EXPECT_EQ(store.SlotCount(), 9);
  EXPECT_EQ(store.RowCount(), 3);
  for (int32_t slot : {0, 4, 5}) {
    EXPECT_EQ(store.RowAt(slot), nullptr) << slot;
    EXPECT_EQ(store.EnsureRow(slot), nullptr) << slot;
    EXPECT_EQ(store.DisplayRowOfSlot(slot), -1) << slot;
    EXPECT_EQ(store.PageOfSlot(slot), 0) << slot;
  }
  EXPECT_FALSE(store.Place(Counted(&freed), 0)) << "a late page notice has no slot left";
  EXPECT_EQ(freed.load(), 7) << "and is destroyed";
  EXPECT_EQ(store.RowAt(store.SlotOfDisplayRow(0))->Message, "live 3");
  EXPECT_EQ(store.RowAt(store.SlotOfDisplayRow(2))->Message, "live 1");
  EXPECT_EQ(store.SlotOfDisplayRow(3), -1);
  EXPECT_EQ(view.scroll_range, 1);
  EXPECT_EQ(view.first_displayed_row, 1) << "the rows read are gone: the oldest left are shown";
  EXPECT_EQ(view.scroll_position, 1);

  // Each further notice pushes exactly one row out.
  store.Append(Counted(&freed, "live 4"));
  EXPECT_EQ(freed.load(), 8);
  EXPECT_EQ(store.RowCount(), 3);
  EXPECT_EQ(store.RowAt(store.SlotOfDisplayRow(2))->Message, "live 2");

  // A reset starts over with the whole cap.
  store.Reset(2);
  EXPECT_EQ(store.FirstSlot(), 0);
  EXPECT_EQ(store.RowCount(), 2);
  EXPECT_EQ(freed.load(), 11);
}

// Live notices dropped on their way to the store: their slots count, and they and every older
// slot are gone; what arrives after them is the newest row again.
TEST(FeedStoreTest, GoneNoticesTakeTheirSlotsAndTheOlderRowsWithThem) {
  std::atomic<int> freed{0};
  FeedStore store = ImmediateStore();
  store.Reset(4);
  for (int32_t line = 0; line < 4; ++line) ASSERT_TRUE(store.Place(Counted(&freed), line));
  store.Append(Counted(&freed, "live 0"));
  store.View().automatic_scrolling = false;
  store.View().scroll_bar_visible = true;
  store.View().first_displayed_row = 3;
  store.AppendGone(0);
  EXPECT_EQ(store.SlotCount(), 5) << "nothing gone, nothing changes";
  store.AppendGone(3);
  EXPECT_EQ(freed.load(), 5);
  EXPECT_EQ(store.SlotCount(), 8);
  EXPECT_EQ(store.FirstSlot(), 8);
  EXPECT_EQ(store.RowCount(), 0);
  EXPECT_EQ(store.View().first_displayed_row, 0);
  store.Append(Counted(&freed, "live 4"));
  EXPECT_EQ(store.RowCount(), 1);
  EXPECT_EQ(store.RowAt(8)->Message, "live 4");
  store.AppendGone(INT64_MAX);
  EXPECT_EQ(store.SlotCount(), INT_MAX) << "the slot index saturates";
  EXPECT_EQ(store.RowCount(), 0);
}

TEST(FeedStoreTest, CappedFloodKeepsRowsBounded) {
  std::atomic<int> freed{0};
  constexpr int kCap = 50, kFlood = 5000;
  {
    FeedStore store(&owner_tag, std::make_unique<RowDeleter>(), kCap);
    store.Reset(1'000'000);
    for (int i = 0; i < kFlood; ++i) store.Append(Counted(&freed));
    EXPECT_EQ(store.RowCount(), kCap);
    EXPECT_EQ(freed.load(), kFlood - kCap) << "dropped live rows are freed at once";
  }
  EXPECT_EQ(freed.load(), kFlood);
}

TEST(FeedStoreTest, ResetEmptiesScrollsToNewestAndFollows) {
  std::atomic<int> freed{0};
  FeedStore store = ImmediateStore();
  store.Reset(50);
  store.Place(Counted(&freed), 4);
  store.Append(Counted(&freed));
  store.EnsureRow(10);
  FeedView& view = store.View();
  view.scroll_bar_visible = true;
  view.scroll_range = 30;
  view.automatic_scrolling = false;
  view.first_displayed_row = view.scroll_position = 25;
  ASSERT_TRUE(store.MarkPageRequested(2));
  store.TakeRepaintRequest();

  store.Reset(250);
  EXPECT_EQ(freed.load(), 2);  // without a deleter, old rows go at once
  EXPECT_EQ(store.SlotCount(), 250);
  EXPECT_EQ(store.Announced(), 250);
  for (int32_t slot : {0, 10, 50, 249}) EXPECT_EQ(store.RowAt(slot), nullptr) << slot;
  EXPECT_EQ(view.first_displayed_row, 0);
  EXPECT_EQ(view.scroll_position, 0);
  EXPECT_TRUE(view.automatic_scrolling);
  EXPECT_TRUE(store.TakeRepaintRequest());
  EXPECT_FALSE(store.TakeRepaintRequest());
  EXPECT_TRUE(store.MarkPageRequested(2)) << "pages may be asked for again after a reset";
  EXPECT_FALSE(store.MarkPageRequested(2));

  // A negative count reply leaves the store empty.
  store.Reset(-5);
  EXPECT_EQ(store.SlotCount(), 0);
  EXPECT_EQ(store.Announced(), 0);
  EXPECT_FALSE(store.Place(Notice("late page notice"), 0));
}

TEST(FeedStoreTest, ChangesAskForRepaint) {
  FeedStore store = ImmediateStore();
  store.Reset(5);
  EXPECT_TRUE(store.TakeRepaintRequest());
  EXPECT_FALSE(store.Place(Notice("x"), 9));
  EXPECT_FALSE(store.TakeRepaintRequest()) << "a discarded notice changes nothing";
  EXPECT_TRUE(store.Place(Notice("x"), 1));
  EXPECT_TRUE(store.TakeRepaintRequest());
  store.Append(Notice("y"));
  EXPECT_TRUE(store.TakeRepaintRequest());
}

// The service's count is taken as it comes: the largest 32-bit length costs nothing until rows
// arrive, places and pages its first and last lines, and refuses an append past the last index.
TEST(FeedStoreTest, LargestAnnouncedLengthCostsNothingUntilRowsArrive) {
  std::atomic<int> freed{0};
  {
    FeedStore store = ImmediateStore();
    store.Reset(INT_MAX);
    EXPECT_EQ(store.SlotCount(), INT_MAX);
    EXPECT_EQ(store.RowAt(INT_MAX - 1), nullptr);
    ASSERT_TRUE(store.Place(Counted(&freed), 0));
    EXPECT_EQ(store.SlotOfDisplayRow(0), INT_MAX - 1);
    EXPECT_EQ(store.RowAt(INT_MAX - 1)->Position(), INT_MAX - 1);
    ASSERT_TRUE(store.Place(Counted(&freed), INT_MAX - 1));
    EXPECT_NE(store.RowAt(0), nullptr);
    EXPECT_EQ(store.PageOfSlot(0), (INT_MAX - 1) / FeedStore::kPageLines + 1);
    ASSERT_NE(store.EnsureRow(INT_MAX / 2), nullptr);
    store.Append(Counted(&freed));
    EXPECT_EQ(store.SlotCount(), INT_MAX) << "no slot index past the largest 32-bit one";
    EXPECT_EQ(freed.load(), 1) << "the notice that has no index is dropped";
    store.Reset(3);
    EXPECT_EQ(freed.load(), 3);
    EXPECT_EQ(store.RowAt(INT_MAX / 2), nullptr);
    EXPECT_EQ(store.RowAt(2), nullptr);
  }
  EXPECT_EQ(freed.load(), 3);
}

TEST(FeedStoreTest, ResetHandsOldRowsToTheDeleter) {
  std::atomic<int> freed{0};
  auto pacer = std::make_shared<testing::StepPacer>();
  {
    FeedStore store(&owner_tag, std::make_unique<RowDeleter>(pacer));
    store.Reset(1000);
    for (int32_t line = 0; line < 5; ++line) store.Place(Counted(&freed), line);
    store.Reset(10);
    EXPECT_EQ(store.SlotCount(), 10);
    EXPECT_EQ(freed.load(), 0) << "rows are freed by the deletion thread, not by the reset";
    ASSERT_TRUE(pacer->WaitForPauses(1));
    pacer->Pass(1 + 5);  // the loop pause, then one pause per row
    EXPECT_TRUE(testsupport::WaitFor([&] { return freed.load() == 5; }));
    store.Place(Counted(&freed), 0);
  }
  EXPECT_EQ(freed.load(), 6);  // the store's own rows go with it
}

}  // namespace
}  // namespace feed

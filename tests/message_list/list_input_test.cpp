// Selection and activation through real mouse and key events, and the list's own attributes.
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "list_fixture.h"

namespace message_list::test {
namespace {

// Builds on ListTest with twenty loaded notices painted once and the event log emptied. The
// helpers address rows by display index, meaning their order on screen, and translate that into
// slots through the rows of the last paint.
class ListInputTest : public ListTest {
 protected:
  // Reads the rect recorded by the most recent paint, so PaintNow must run after the list changes.
  // at() throws if the index is past the rows painted.
  QPoint CentreOf(int display_index) {
    const ui::Rect& r = list_->PaintedRows().at(static_cast<size_t>(display_index)).rect;
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A display index and a slot can differ; this returns the storage slot that the painted row at
  // that screen position came from.
  int32_t SlotOf(int display_index) {
    return list_->PaintedRows().at(static_cast<size_t>(display_index)).slot;
  }
  void Click(int display_index, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(ListWidget(), button, Qt::NoModifier, CentreOf(display_index));
  }
  // The single click comes first, so the row is already selected when the double click arrives.
  // That matches the selection event the test expects ahead of the activation.
  void DoubleClick(int display_index) {
    QPoint at = CentreOf(display_index);
    QTest::mouseClick(ListWidget(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(ListWidget(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Formats the expected selection event. previous is -1 when nothing was selected before.
  std::string Select(int32_t slot, int32_t previous) {
    return "itemselect:Master:" + std::to_string(slot) + ":" + std::to_string(previous);
  }
  // TakeEvents drops whatever the fill and first paint reported, so each test sees only the events
  // its own input causes.
  void SetUp() override {
    ListTest::SetUp();
    FillLoaded(20);
    PaintNow();
    TakeEvents();
  }
};

// One double click yields three events in order: select, activate, dblclick. activated_ids gets ID
// 2 twice, once for the activation and once for the double click. With this fill, the row at
// display index 2 carries ID 2.
TEST_F(ListInputTest, DoubleClickSelectsThenActivatesThenReportsTheDoubleClick) {
  DoubleClick(2);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{Select(SlotOf(2), -1), "itemactivate:Master:0:0",
                                                    "itemdblclick:Master:0:0"}));
  EXPECT_EQ(window().activated_ids, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(list_->SelectedIndex(), SlotOf(2));
  EXPECT_EQ(list_->SelectedRow()->ID, 2);
  EXPECT_EQ(list_->ActivatedRow()->ID, 2);
}

// Only two events result. The right click on row 1 selects with previous -1. The left click on row
// 3 selects with the slot of row 1 as previous. The repeat click on row 3 and the middle click on
// row 0 report nothing.
TEST_F(ListInputTest, ClicksSelectAndReportTheChange) {
  Click(1, Qt::RightButton);  // a right click only selects
  Click(3);
  Click(3);  // already selected: nothing new
  Click(0, Qt::MiddleButton);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{Select(SlotOf(1), -1), Select(SlotOf(3), SlotOf(1))}));
  EXPECT_TRUE(list_->RowAt(SlotOf(3))->Selected());
  EXPECT_FALSE(list_->RowAt(SlotOf(1))->Selected());
  EXPECT_TRUE(window().activated_ids.empty());

  // Below the last row there is no row to take the click.
  list_->Reset(1);
  // A single placed notice leaves one short row, so a point five pixels above the widget's bottom
  // edge hits no row.
  list_->Place(Notice(50, 0));
  PaintNow();
  TakeEvents();
  QTest::mouseClick(ListWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, ListWidget()->height() - 5));
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
}

// Return does what a double click does: the notice opens from the keyboard alone.
TEST_F(ListInputTest, ReturnActivatesTheClickedRow) {
  // Return acts on the row last clicked, so with no click yet it sends nothing.
  QTest::keyClick(ListWidget(), Qt::Key_Return);  // no row has been clicked
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
  Click(4);
  TakeEvents();
  QTest::keyClick(ListWidget(), Qt::Key_Return);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"itemactivate:Master:0:0", "itemdblclick:Master:0:0"}));
  EXPECT_EQ(window().activated_ids, (std::vector<int32_t>{4, 4}));
}

// Passing true also gives the list keyboard focus. A second call for the slot already selected
// returns true without an event.
TEST_F(ListInputTest, SelectRowOperation) {
  EXPECT_TRUE(list_->SelectRow(SlotOf(0), true));
  EXPECT_TRUE(list_->HasFocus());
  EXPECT_TRUE(list_->SelectRow(SlotOf(0), false));  // the same slot: no notification
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{Select(SlotOf(0), -1)});
  QTest::keyClick(ListWidget(), Qt::Key_Return);  // the focused row takes Return
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"itemactivate:Master:0:0", "itemdblclick:Master:0:0"}));

  // An empty slot cannot be selected, and the old selection is gone all the same.
  list_->Reset(100);
  // Only one notice is placed among 100 slots, so slot 50 holds no row. Slot 99 holds the placed
  // notice, since SelectRow succeeds there.
  ASSERT_TRUE(list_->Place(Notice(9, 0)));
  EXPECT_FALSE(list_->SelectRow(50, false));
  EXPECT_EQ(list_->SelectedIndex(), -1);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
  EXPECT_TRUE(list_->SelectRow(99, false));
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{Select(99, -1)});
  // -1 clears the selection and fails; with nothing selected it is what there is already.
  EXPECT_FALSE(list_->SelectRow(-1, false));
  EXPECT_EQ(list_->SelectedIndex(), -1);
  EXPECT_FALSE(list_->RowAt(99)->Selected());
  EXPECT_TRUE(list_->SelectRow(-1, false));
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
}

// Reset keeps the selected slot number but builds fresh rows. The row at that slot is not marked
// selected, and the next click still reports the kept slot as previous.
TEST_F(ListInputTest, SelectedIndexOutlivesAReset) {
  Click(1);
  int32_t slot = SlotOf(1);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{Select(slot, -1)});
  list_->Reset(20);
  PaintNow();
  EXPECT_EQ(list_->SelectedIndex(), slot);
  EXPECT_FALSE(list_->RowAt(slot)->Selected());  // a new row: not drawn selected
  Click(3);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{Select(SlotOf(3), slot)});
  EXPECT_TRUE(list_->RowAt(SlotOf(3))->Selected());
}

TEST_F(ListInputTest, SelectedRowIsDrawnOverItsImage) {
  // Counts pure white pixels in a row, leaving out its last pixel line, where the separator is
  // drawn.
  auto white_pixels = [&](const ui::Rect& r) {
    QImage image = ListWidget()->grab().toImage();
    int n = 0;
    for (int y = r.top; y < r.bottom - 1; ++y) {
      for (int x = r.left; x < r.right; ++x) n += (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
    }
    return n;
  };
  ui::Rect row = list_->PaintedRows()[1].rect;
  ui::Rect neighbour = list_->PaintedRows()[2].rect;
  int before = white_pixels(row);
  int neighbour_before = white_pixels(neighbour);
  Click(1);
  PaintNow();
  // The selected-row image must cover more than half the row's white and leave the neighbouring
  // row untouched. Clearing the image brings the white back.
  EXPECT_LT(white_pixels(row), before / 2);
  EXPECT_EQ(white_pixels(neighbour), neighbour_before);
  DisplaySettings no_image;
  no_image.selected_row_image.clear();
  list_->SetDisplaySettings(no_image);
  PaintNow();
  EXPECT_GT(white_pixels(row), before / 2);
}

TEST_F(ListInputTest, SeparatorBandIsShadedWhileHeld) {
  // After the attribute is set, the band sits at the top of the widget, and y = 1 falls inside it.
  ASSERT_TRUE(list_->SetAttribute("sepheight", "-3"));
  PaintNow();
  QPoint in_band(40, 1);
  // Over the band the pointer turns into the resize arrows, which takes its moves without a button.
  EXPECT_TRUE(ListWidget()->hasMouseTracking());
  const auto move_to = [&](QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, ListWidget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(ListWidget(), &move);
  };
  move_to(in_band);
  EXPECT_EQ(ListWidget()->cursor().shape(), Qt::SizeVerCursor);
  move_to(QPoint(40, 30));
  EXPECT_EQ(ListWidget()->cursor().shape(), Qt::ArrowCursor);
  auto shade = [&] { return QColor(ListWidget()->grab().toImage().pixel(in_band)).lightness(); };
  int plain = shade();
  QTest::mousePress(ListWidget(), Qt::LeftButton, Qt::NoModifier, in_band);
  PaintNow();
  // Holding the button darkens the band by more than 60 lightness, and releasing it restores the
  // exact shade.
  EXPECT_LT(shade(), plain - 60);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{});  // the band is not a row
  QTest::mouseRelease(ListWidget(), Qt::LeftButton, Qt::NoModifier, in_band);
  PaintNow();
  EXPECT_EQ(shade(), plain);

  // Drawn immediately elsewhere: no shading.
  ASSERT_TRUE(list_->SetAttribute("sepimm", "true"));
  QTest::mousePress(ListWidget(), Qt::LeftButton, Qt::NoModifier, in_band);
  PaintNow();
  EXPECT_EQ(shade(), plain);
  QTest::mouseRelease(ListWidget(), Qt::LeftButton, Qt::NoModifier, in_band);
  EXPECT_FALSE(list_->SetAttribute("sepheight", "tall"));
}

// Only the name "MessageListUI" produces a control, and that control also implements
// IMessageOwnerUI. Other list names return null.
TEST(MessageListFactory, MakesTheListForItsLayoutName) {
  auto list = CreateMessageListControl("MessageListUI");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ClassName(), "CMessageListUI");
  EXPECT_NE(dynamic_cast<IMessageOwnerUI*>(list.get()), nullptr);
  EXPECT_EQ(CreateMessageListControl("List"), nullptr);
  EXPECT_EQ(CreateMessageListControl("GameList"), nullptr);
}

}  // namespace
}  // namespace message_list::test

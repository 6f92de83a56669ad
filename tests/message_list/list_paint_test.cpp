// Painting the list: rows only for painted slots, page requests per paint, placeholders, the
// scroll range, live notices while scrolled, keywords on screen.
#include <QAccessible>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>
#include <filesystem>

#include "list_fixture.h"
#include "support/isolation.h"

namespace message_list::test {
namespace {

std::vector<std::string> PageRequests(const std::vector<std::string>& events) {
  std::vector<std::string> pages;
  for (const auto& e : events) {
    if (e.rfind("getpagemsg:", 0) == 0) pages.push_back(e);
  }
  return pages;
}

TEST_F(ListTest, RowsExistOnlyForPaintedSlots) {
  list_->Reset(1000000);
  PaintNow();
  int32_t painted = list_->View().rows_painted;
  ASSERT_GT(painted, 3);
  EXPECT_TRUE(list_->View().more_rows_than_fit);
  int32_t rows = 0;
  for (int32_t slot = 0; slot < list_->SlotCount(); ++slot) rows += list_->RowAt(slot) != nullptr;
  EXPECT_EQ(rows, painted);
  // The placeholders are the newest slots, in display order.
  EXPECT_EQ(list_->PaintedRows().front().slot, 999999);
  EXPECT_EQ(list_->PaintedRows().back().slot, 1000000 - painted);
  EXPECT_TRUE(list_->RowAtDisplayRow(0)->IsPlaceholder());
}

TEST_F(ListTest, RowsArePaintedInsideTheInsetsAndBesideTheScrollBar) {
  ASSERT_TRUE(list_->SetAttribute("inset", "7,9,11,13"));
  FillLoaded(100);
  PaintNow();
  PaintNow();  // once more now that the scroll bar is shown
  ASSERT_TRUE(list_->View().scroll_bar_visible);
  const ui::Rect first = list_->PaintedRows().front().rect;
  EXPECT_EQ(first.left, 7);
  EXPECT_EQ(first.top, 9);
  auto* bar = ListWidget()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->geometry().right() + 1, ListWidget()->width() - 11);
  EXPECT_EQ(bar->geometry().top(), 9);
  EXPECT_EQ(first.right, bar->geometry().left());
  // The paint stops once fewer than 10 pixels are left above the bottom inset.
  const ui::Rect last = list_->PaintedRows().back().rect;
  EXPECT_GE(last.bottom + 10, ListWidget()->height() - 13);
  EXPECT_LT(list_->PaintedRows()[list_->PaintedRows().size() - 2].rect.bottom + 10,
            ListWidget()->height() - 13);
}

TEST_F(ListTest, PageRequestsPerPaint) {
  ShowWholeRows(5);  // six rows painted, whatever the first displayed row
  struct Case {
    int32_t first_row;
    std::vector<std::string> pages;
  } cases[] = {
      {0, {}},  // lines 0 to 5: page 1 comes by itself
      {30, {"getpagemsg:Master:2:0"}},
      {27, {"getpagemsg:Master:2:0"}},                           // lines 27 to 32: page 1 is never asked for
      {57, {"getpagemsg:Master:2:0", "getpagemsg:Master:3:0"}},  // lines 57 to 62
      {94, {"getpagemsg:Master:4:0"}},
  };
  for (const Case& c : cases) {
    list_->Reset(100);
    PaintNow();
    list_->SetScrollPosition(c.first_row);
    TakeEvents();
    PaintNow();
    ASSERT_EQ(list_->View().first_displayed_row, c.first_row);
    EXPECT_EQ(PageRequests(TakeEvents()), c.pages) << "from row " << c.first_row;
    // Painted again: the slots hold placeholders now and ask nothing more.
    ListWidget()->repaint();
    EXPECT_EQ(PageRequests(TakeEvents()), std::vector<std::string>{}) << "from row " << c.first_row;
  }
}

TEST_F(ListTest, PageIsAskedAgainOnlyAfterAReset) {
  ShowWholeRows(5);
  list_->Reset(100);
  PaintNow();
  list_->SetScrollPosition(40);
  PaintNow();
  list_->SetScrollPosition(45);  // some slots of page 2 are still empty, but it was asked for
  PaintNow();
  list_->SetScrollPosition(0);
  PaintNow();
  EXPECT_EQ(PageRequests(TakeEvents()), std::vector<std::string>{"getpagemsg:Master:2:0"});

  list_->Reset(100);
  PaintNow();
  list_->SetScrollPosition(40);
  PaintNow();
  EXPECT_EQ(PageRequests(TakeEvents()), std::vector<std::string>{"getpagemsg:Master:2:0"});
}

TEST_F(ListTest, LoadedAndAppendedRowsAskForNothing) {
  ShowWholeRows(5);
  FillLoaded(100);
  list_->Append(Notice(1000));
  PaintNow();
  list_->SetScrollPosition(50);
  PaintNow();
  EXPECT_EQ(PageRequests(TakeEvents()), std::vector<std::string>{});
}

TEST_F(ListTest, PlaceholderIsOneLineOfTheListFontTall) {
  list_->Reset(2);
  list_->Place(Notice(7, 0));  // display row 0 loaded, display row 1 a placeholder
  PaintNow();
  ASSERT_EQ(list_->PaintedRows().size(), 2u);
  ui::Rect loaded = list_->PaintedRows()[0].rect;
  ui::Rect blank = list_->PaintedRows()[1].rect;
  EXPECT_EQ(blank.Height(), loaded.Height());
  EXPECT_GT(blank.Height(), 20 + 10 - 4);  // a 20-pixel font's line and the margins

  // A bigger font makes taller placeholders.
  DisplaySettings big;
  big.font_size = 40;
  list_->SetDisplaySettings(big);
  PaintNow();
  EXPECT_GT(list_->PaintedRows()[1].rect.Height(), blank.Height() + 15);

  // The placeholder draws nothing but the separator line on its last pixel line.
  list_->SetDisplaySettings(DisplaySettings{});
  PaintNow();
  blank = list_->PaintedRows()[1].rect;
  ListWidget()->clearFocus();  // the focus mark is drawn over the rows' edges
  QImage image = ListWidget()->grab().toImage();
  for (int y = blank.top; y < blank.bottom - 1; ++y) {
    for (int x = blank.left; x < blank.right; ++x) {
      ASSERT_EQ(image.pixel(x, y) & 0xFFFFFFu, 0xFFFFFFu) << x << "," << y;
    }
  }
  EXPECT_EQ(image.pixel(blank.left + 5, blank.bottom - 1) & 0xFFFFFFu, 0xC0C0C0u);
}

TEST_F(ListTest, ScrollRangeGrowsByOneToShowTheLastRowWhole) {
  ShowWholeRows(11);  // twelve rows painted, the twelfth cut off
  FillLoaded(100);
  PaintNow();
  EXPECT_EQ(list_->View().rows_painted, 12);
  EXPECT_TRUE(list_->View().scroll_bar_visible);
  EXPECT_EQ(list_->View().scroll_range, 88);

  list_->ScrollEnd();
  PaintNow();
  EXPECT_EQ(list_->View().first_displayed_row, 88);
  EXPECT_EQ(list_->View().scroll_range, 89);
  list_->LineDown();
  PaintNow();
  EXPECT_EQ(list_->View().first_displayed_row, 89);
  EXPECT_EQ(list_->View().scroll_range, 89);
  EXPECT_EQ(DisplayedIds().back(), 99);  // the oldest notice
  EXPECT_LE(list_->PaintedRows().back().rect.bottom, ListWidget()->height());
  list_->LineDown();  // at the end of the range
  EXPECT_EQ(list_->View().first_displayed_row, 89);

  // The native bar follows the rows.
  auto* bar = ListWidget()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 89);
  EXPECT_EQ(bar->value(), 89);
}

TEST_F(ListTest, ScrollBarAppearsAndGoesWithTheRows) {
  ShowWholeRows(5);
  auto* bar = ListWidget()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  FillLoaded(6);  // six rows painted, the sixth cut: all slots painted
  PaintNow();
  EXPECT_FALSE(list_->View().scroll_bar_visible);
  EXPECT_FALSE(bar->isVisible());
  list_->Append(Notice(100));
  PaintNow();
  EXPECT_TRUE(list_->View().scroll_bar_visible);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(list_->View().scroll_range, 1);
  // Rows stay clear of the bar.
  EXPECT_LE(list_->PaintedRows().front().rect.right, bar->geometry().left());

  list_->Reset(3);
  PaintNow();
  EXPECT_FALSE(list_->View().scroll_bar_visible);
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(ListTest, ScrollOperationsMoveByWholeRows) {
  ShowWholeRows(9);  // ten rows painted
  FillLoaded(100);
  PaintNow();
  ASSERT_EQ(list_->View().rows_painted, 10);
  ASSERT_EQ(list_->View().scroll_range, 90);
  struct Step {
    const char* name;
    int32_t first_row;
  } steps[] = {
      {"line up", 0},
      {"line down", 1},
      {"page down", 11},
      {"page up", 1},
      {"page up", 0},
      {"end", 90},
      // At the end the last row was cut off, so the range grew by one for it.
      {"page down", 91},
      {"home", 0},
  };
  for (const Step& step : steps) {
    std::string name = step.name;
    if (name == "line up") list_->LineUp();
    if (name == "line down") list_->LineDown();
    if (name == "page up") list_->PageUp();
    if (name == "page down") list_->PageDown();
    if (name == "home") list_->ScrollHome();
    if (name == "end") list_->ScrollEnd();
    PaintNow();
    EXPECT_EQ(list_->View().first_displayed_row, step.first_row) << name;
    EXPECT_EQ(DisplayedIds().front(), step.first_row) << name;
  }

  // The wheel moves one row per step, the thumb sets the first row.
  QPointF centre(100, 50);
  QWheelEvent down(centre, ListWidget()->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(ListWidget(), &down);
  EXPECT_EQ(list_->View().first_displayed_row, 1);
  ListWidget()->findChild<QScrollBar*>()->setValue(42);
  PaintNow();
  EXPECT_EQ(DisplayedIds().front(), 42);
}

TEST_F(ListTest, NoScrollingWithoutAScrollBar) {
  list_->EnableScrollBar(false);
  ShowWholeRows(5);
  FillLoaded(100);
  PaintNow();
  list_->ScrollEnd();
  list_->PageDown();
  list_->SetScrollPosition(30);
  PaintNow();
  EXPECT_EQ(list_->View().first_displayed_row, 0);
  EXPECT_EQ(DisplayedIds().front(), 0);
}

TEST_F(ListTest, LiveNoticesWhileScrolledKeepTheRowsInView) {
  ShowWholeRows(11);  // twelve rows
  FillLoaded(100);
  PaintNow();
  list_->SetAutomaticScrolling(false);
  list_->SetScrollPosition(40);
  PaintNow();
  std::vector<int32_t> before = DisplayedIds();
  ASSERT_EQ(before.front(), 40);
  ASSERT_EQ(before.back(), 51);
  for (int32_t id : {1000, 1001, 1002}) list_->Append(Notice(id));
  EXPECT_EQ(list_->View().first_displayed_row, 43);
  EXPECT_EQ(list_->View().scroll_position, 43);
  PaintNow();
  EXPECT_EQ(DisplayedIds(), before);
  EXPECT_EQ(ListWidget()->findChild<QScrollBar*>()->value(), 43);

  // Back on, the view jumps to the newest notice and follows the next ones.
  list_->SetAutomaticScrolling(true);
  PaintNow();
  EXPECT_EQ(DisplayedIds().front(), 1002);
  list_->Append(Notice(1003));
  PaintNow();
  EXPECT_EQ(list_->View().first_displayed_row, 0);
  EXPECT_EQ(DisplayedIds().front(), 1003);
  EXPECT_EQ(list_->SlotCount(), 104);
}

TEST_F(ListTest, LiveNoticesPastTheCapDropTheOldestRows) {
  ShowWholeRows(5);  // six rows painted
  FillLoaded(20);
  list_->SetLiveRowCap(10);
  PaintNow();
  list_->SetAutomaticScrolling(false);
  list_->ScrollEnd();  // reading the oldest notices, which the flood pushes out
  PaintNow();
  for (int32_t id = 1000; id <= 1010; ++id) list_->Append(Notice(id));
  PaintNow();
  EXPECT_EQ(list_->RowCount(), 10);
  EXPECT_EQ(list_->FirstSlot(), 21);
  EXPECT_EQ(list_->RowAt(20), nullptr);
  EXPECT_EQ(list_->View().first_displayed_row, 4);
  EXPECT_EQ(DisplayedIds(), (std::vector<int32_t>{1006, 1005, 1004, 1003, 1002, 1001}))
      << "the oldest rows left, down to the last one";
  auto* bar = ListWidget()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), list_->View().scroll_range);
  EXPECT_EQ(bar->value(), 4);
  for (int i = 0; i < list_->AccessibleItemCount(); ++i) {
    EXPECT_FALSE(list_->AccessibleItemAt(i).text.empty()) << i;
  }
  // A screen reader hears the list's whole length, as the counter tells it, not the painted rows.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(ListWidget());
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), "共31行");

  list_->ScrollHome();
  PaintNow();
  EXPECT_EQ(DisplayedIds().front(), 1010);
  TakeEvents();
  list_->PageDown();
  list_->PageDown();
  PaintNow();
  EXPECT_EQ(DisplayedIds().back(), 1001) << "paging stops at the oldest row left";
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{}) << "no page is asked for a dropped slot";

  list_->SetAutomaticScrolling(true);
  list_->Append(Notice(1011));
  PaintNow();
  EXPECT_EQ(list_->RowCount(), 10);
  EXPECT_EQ(DisplayedIds().front(), 1011);
}

TEST_F(ListTest, ResetTurnsAutomaticScrollingOnAndShowsTheNewest) {
  ShowWholeRows(5);
  FillLoaded(100);
  PaintNow();
  list_->SetAutomaticScrolling(false);
  list_->SetScrollPosition(70);
  PaintNow();
  list_->Reset(50);
  EXPECT_TRUE(list_->AutomaticScrolling());
  EXPECT_EQ(list_->View().first_displayed_row, 0);
  PaintNow();
  EXPECT_EQ(list_->PaintedRows().front().slot, 49);
  EXPECT_TRUE(list_->RowAt(49)->IsPlaceholder());
}

TEST_F(ListTest, PlacedNoticesAndOutOfRangeLines) {
  list_->Reset(100);
  EXPECT_TRUE(list_->Place(Notice(1, 0)));
  EXPECT_TRUE(list_->Place(Notice(2, 99)));
  EXPECT_FALSE(list_->Place(Notice(3, 100)));
  EXPECT_FALSE(list_->Place(Notice(4, -1)));
  EXPECT_EQ(list_->RowAt(99)->ID, 1);
  EXPECT_EQ(list_->RowAt(0)->ID, 2);
  EXPECT_TRUE(list_->Place(Notice(5, 0)));  // the same line again: the later notice stays
  EXPECT_EQ(list_->RowAtDisplayRow(0)->ID, 5);
  list_->Append(Notice(6));
  EXPECT_EQ(list_->RowAtDisplayRow(0)->ID, 6);
  EXPECT_EQ(list_->RowAt(100)->Position(), 100);
}

TEST_F(ListTest, RowsShowKeywordsAndTelephoneRunsOnScreen) {
  list_->SetShowTelephone(true);
  list_->SetTelephoneMode(1);
  list_->SetKeywords({"钢材"});
  list_->Reset(2);
  auto steel = Notice(1, 0);
  steel->Message = "求钢材车";
  steel->Phone = "电话:123-45 手机";
  list_->Place(std::move(steel));
  auto plain = Notice(2, 1);
  plain->Message = "回程车";
  plain->Phone = "0311-87654321 13812345678";
  list_->Place(std::move(plain));
  PaintNow();
  EXPECT_EQ(list_->RowAt(1)->DisplayText(),
            "{f 宋体 20}求{c #FF0000}钢材{/c}车 {c #800000}Tel:123-45{/c}{c #808080}  [08:31:05]{/c}{/f}");
  EXPECT_EQ(list_->RowAt(0)->DisplayText(),
            "{f 宋体 20}回程车 {c #800000}Tel:请双击信息显示电话{/c}{c #808080}  [08:31:05]{/c}{/f}");

  auto red_pixels = [&](const ui::Rect& r) {
    QImage image = ListWidget()->grab().toImage();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        QColor c = image.pixelColor(x, y);
        n += c.red() > 200 && c.green() < 80 && c.blue() < 80;
      }
    }
    return n;
  };
  EXPECT_GT(red_pixels(list_->PaintedRows()[0].rect), 20);  // 钢材 in red
  EXPECT_EQ(red_pixels(list_->PaintedRows()[1].rect), 0);

  list_->SetKeywords({});
  PaintNow();
  EXPECT_EQ(red_pixels(list_->PaintedRows()[0].rect), 0);
}

TEST_F(ListTest, FullFeedScreenshot) {
  window().Resize(760, 520);
  DisplaySettings display;
  display.font_face = "微软雅黑";
  display.font_size = 16;
  list_->SetDisplaySettings(display);
  list_->SetShowPrefix(true);
  list_->SetShowTelephone(true);
  list_->SetKeywords({"钢材", "冷链"});
  const char* texts[] = {"石家庄到广州，求9.6米高栏车，钢材30吨，今天装车，价格面议",
                         "保定发北京冷链车一辆，17.5米，求回程货",
                         "邯郸钢材急发上海，需13米平板车两辆",
                         "唐山有6.8米厢式货车，求短途配货",
                         "沧州至郑州零担，日用百货5方，下午装",
                         "邢台出发西安，冷链冻品8吨，要求有温控"};
  list_->Reset(60);
  for (int32_t line = 0; line < 60; ++line) {
    auto row = Notice(line, line);
    row->Message = texts[line % 6];
    row->Phone = line % 3 == 0 ? "" : "0311-8765432" + std::to_string(line % 10);
    row->SendTime = "2026-12-12 08:" + std::to_string(10 + line % 50);
    list_->Place(std::move(row));
  }
  PaintNow();
  ASSERT_TRUE(list_->SelectRow(list_->PaintedRows()[1].slot, false));
  PaintNow();
  std::filesystem::path dir = std::getenv("VOVUZOZO_SCREENSHOT_DIR") ? std::getenv("VOVUZOZO_SCREENSHOT_DIR")
                                                                     : testsupport::CaseDir().string();
  std::filesystem::path file = dir / "message_list.png";
  ASSERT_TRUE(ui::testing::SaveScreenshot(window(), file));
  QImage image(QString::fromStdString(file.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(list_->View().scroll_bar_visible);
  EXPECT_TRUE(list_->View().more_rows_than_fit);

  // Page 2 has not arrived: the rows below line 29 are blank, one line tall each.
  list_->Reset(500);
  for (int32_t line = 0; line < 30; ++line) {
    auto row = Notice(line, line);
    row->Message = texts[line % 6];
    list_->Place(std::move(row));
  }
  PaintNow();
  list_->SetScrollPosition(22);
  PaintNow();
  EXPECT_TRUE(list_->RowAtDisplayRow(30)->IsPlaceholder());
  ASSERT_TRUE(ui::testing::SaveScreenshot(window(), dir / "message_list_loading.png"));
}

}  // namespace
}  // namespace message_list::test

// Controls driven through real mouse and key events, and changed at run time by name.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include "controls_window_fixture.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/controls/label.h"
#include "ui/controls/list.h"
#include "ui/controls/range_controls.h"
#include "ui/hosted_widget.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace ui {
namespace {

using test::RecordingWindow;

using ControlsTest = test::ControlsWindowTest;

TEST_F(ControlsTest, ButtonsClickOnlyWhenEnabledAndWithTheLeftButton) {
  ASSERT_TRUE(D().Click("okbtn"));
  // The fixture clears the events raised while the window opened, so this click is the only
  // recorded event.
  EXPECT_EQ(W().events, std::vector<std::string>{"click:okbtn"});
  D().Click("offbtn");
  D().RightClick("okbtn");
  // The right click added nothing, so the count is still the one left click.
  EXPECT_EQ(W().Count("click:okbtn"), 1);
  EXPECT_FALSE(W().Saw("click:offbtn"));
  // Enabled at run time, it clicks.
  D().Find("offbtn")->SetEnabled(true);
  D().Click("offbtn");
  EXPECT_TRUE(W().Saw("click:offbtn"));
  // A press that leaves the button before release is no click.
  QWidget* ok = testing::WidgetOf(D().Find("okbtn"));
  // The press lands inside the button, and the release comes 20 pixels past its right edge,
  // outside the button.
  QTest::mousePress(ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(ok, Qt::LeftButton, Qt::NoModifier, QPoint(ok->width() + 20, 5));
  EXPECT_EQ(W().Count("click:okbtn"), 1);
}

TEST_F(ControlsTest, TooltipsShowTheirTextAsTyped) {
  QWidget* ok = testing::WidgetOf(D().Find("okbtn"));
  // The three texts are markup with an image tag, bare HTML special characters, and plain text.
  // Each must come back exactly as typed, both from ToolTip() and as the plain text the widget's
  // tooltip renders to.
  for (const char* typed : {"<b>粗</b> <img src='/etc/hostname'>", "a & b < c", "普通提示"}) {
    D().Find("okbtn")->SetToolTip(typed);
    QTextDocument shown;
    // The widget's tooltip is rendered as rich text here. Its plain text can equal the typed
    // string only if the markup was stored escaped and not interpreted.
    shown.setHtml(ok->toolTip());  // what the tooltip renders
    EXPECT_EQ(shown.toPlainText().toStdString(), typed);
    EXPECT_EQ(D().Find("okbtn")->ToolTip(), typed);
  }
  // Setting an empty text leaves the widget with no tooltip at all.
  D().Find("okbtn")->SetToolTip("");
  EXPECT_TRUE(ok->toolTip().isEmpty());
}

TEST_F(ControlsTest, OptionsToggleAndGroupsSelectOne) {
  auto* chk = D().Find<Option>("chk");
  D().Click("chk");
  EXPECT_TRUE(chk->IsSelected());
  // The click is recorded before the selection change it causes.
  EXPECT_EQ(W().events, (std::vector<std::string>{"click:chk", "selectchanged:chk"}));
  D().Click("chk");
  EXPECT_FALSE(chk->IsSelected());

  auto* r1 = D().Find<Option>("r1");
  auto* r2 = D().Find<Option>("r2");
  D().Click("r1");
  D().Click("r2");
  EXPECT_FALSE(r1->IsSelected());
  EXPECT_TRUE(r2->IsSelected());
  // r1 and r2 exclude each other, so r1 reports twice: once when clicked, once when r2 takes the
  // selection.
  EXPECT_EQ(W().Count("selectchanged:r1"), 2);  // selected, then cleared by r2
  W().events.clear();
  D().Click("r2");  // clicking the selected radio keeps it
  EXPECT_TRUE(r2->IsSelected());
  // Re-clicking the selected radio records only the click, with no selectchanged.
  EXPECT_EQ(W().events, std::vector<std::string>{"click:r2"});
  // Set from the window: no notification unless asked.
  chk->Selected(true, false);
  EXPECT_FALSE(W().Saw("selectchanged:chk"));
}

TEST_F(ControlsTest, EditsReportTypingReturnAndFocus) {
  // Typing first focuses the edit, which is why setfocus is recorded. The text mixes ASCII and
  // Chinese characters.
  ASSERT_TRUE(D().Type("edit1", "abc用户"));
  EXPECT_EQ(D().Find("edit1")->Text(), "abc用户");
  EXPECT_TRUE(W().Saw("setfocus:edit1"));
  EXPECT_TRUE(W().Saw("textchanged:edit1"));
  D().Press("edit1", KeyEvent::Key::kReturn);
  EXPECT_TRUE(W().Saw("return:edit1"));
  D().Type("edit2", "x");
  // Typing into edit2 moves focus there, so edit1 loses it.
  EXPECT_TRUE(W().Saw("killfocus:edit1"));
  EXPECT_TRUE(W().Saw("setfocus:edit2"));
  // Text set by the window raises no textchanged.
  W().events.clear();
  D().Find<Edit>("edit2")->SetText("set");
  EXPECT_FALSE(W().Saw("textchanged:edit2"));
}

TEST_F(ControlsTest, ComboSelectionFromKeysAndFromTheWindow) {
  auto* cmb = D().Find<Combo>("cmb");
  ASSERT_EQ(cmb->Count(), 3);
  EXPECT_EQ(cmb->CurSel(), 0);
  D().Press("cmb", KeyEvent::Key::kDown);
  // The event carries the new index, then the previous one. Down moves from item 0 to item 1.
  EXPECT_TRUE(W().Saw("itemselect:cmb:1:0"));
  EXPECT_EQ(cmb->Text(), "二");
  cmb->SelectItem(2);
  EXPECT_TRUE(W().Saw("itemselect:cmb:2:1"));
  // Clearing and refilling is quiet, as the login window's history clearing needs.
  W().events.clear();
  // RemoveAll and AddItem raise nothing. AddItem returns the new item's index, 0 in an emptied
  // combo, and keeps its tag 5 for ItemTag.
  cmb->RemoveAll();
  EXPECT_EQ(cmb->AddItem("清除历史记录...", 5), 0);
  EXPECT_EQ(cmb->ItemTag(0), 5);
  EXPECT_TRUE(W().events.empty());
  // Only one item remains, so index 3 is refused.
  EXPECT_FALSE(cmb->SelectItem(3));
}

TEST_F(ControlsTest, ListItemsSelectClickAndActivate) {
  auto* list = D().Find<List>("lst");
  ASSERT_EQ(list->ItemCount(), 3);
  D().Click("row2");
  // The previous index is -1 because nothing in the list was selected before the click.
  EXPECT_TRUE(W().Saw("itemselect:lst:2:-1"));
  EXPECT_TRUE(W().Saw("itemclick:row2"));
  EXPECT_EQ(list->CurSel(), 2);
  EXPECT_TRUE(dynamic_cast<ListElement*>(D().Find("row2"))->IsSelected());
  // A double click both selects row0 (the previous selection being 2) and activates it.
  D().DoubleClick("row0");
  EXPECT_TRUE(W().Saw("itemselect:lst:0:2"));
  EXPECT_TRUE(W().Saw("itemactivate:row0"));
  D().Press("row0", KeyEvent::Key::kDown);
  EXPECT_TRUE(W().Saw("itemselect:lst:1:0"));
  W().events.clear();
  D().Press("row1", KeyEvent::Key::kReturn);
  EXPECT_TRUE(W().Saw("itemactivate:row1"));
  // Return activated row1, and only row1 is selected after the Down key.
  EXPECT_FALSE(dynamic_cast<ListElement*>(D().Find("row0"))->IsSelected());
}

// Keyboard alone: Tab reaches the list as a whole (not each row), and the keys move the selection
// from where it is: arrows by one, Home and End to the ends, Page Up and Down by a page.
TEST_F(ControlsTest, TabReachesAListAndItsKeysMoveTheSelection) {
  auto* list = D().Find<List>("lst");
  // The list takes Tab focus as a whole, and its rows do not.
  EXPECT_TRUE(testing::WidgetOf(list)->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(testing::WidgetOf(D().Find("row0"))->focusPolicy() & Qt::TabFocus);
  struct Case {
    int from;
    KeyEvent::Key key;
    int to;
  };
  // The ends clamp: Down on the last row stays at 2, and Up on row 0 stays at 0. From -1 (no
  // selection), Down selects 0. With three rows, a page jump from either end lands on the other.
  const Case cases[] = {
      {0, KeyEvent::Key::kDown, 1},     {2, KeyEvent::Key::kDown, 2},   {1, KeyEvent::Key::kUp, 0},
      {0, KeyEvent::Key::kUp, 0},       {2, KeyEvent::Key::kHome, 0},   {0, KeyEvent::Key::kEnd, 2},
      {0, KeyEvent::Key::kPageDown, 2}, {2, KeyEvent::Key::kPageUp, 0}, {-1, KeyEvent::Key::kDown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    // Each case sets its own start, so the cases do not depend on one another's order.
    list->SelectItem(c.from, false);
    // The list must take the key.
    ASSERT_TRUE(testing::PressKey(list, c.key));
    EXPECT_EQ(list->CurSel(), c.to);
  }
}

// The selection stays on its item when other items come and go, and is gone with its item (a
// "delete" button must never remove a neighbour of the row the user chose).
TEST_F(ControlsTest, ListSelectionFollowsItsItem) {
  auto* list = D().Find<List>("lst");
  Control* row1 = D().Find("row1");
  // Trace: row1 is selected at index 1. Removing row0 moves row1 to index 0 with the selection.
  // Adding a row at 0 pushes it back to 1. The swap returns it to 0, and removing it leaves no
  // selection.
  ASSERT_TRUE(list->SelectItem(1, false));
  ASSERT_TRUE(list->Remove(D().Find("row0")));
  EXPECT_EQ(list->CurSel(), 0);
  EXPECT_EQ(list->Item(list->CurSel()), row1);
  auto front = std::make_unique<ListLabelElement>();
  list->AddAt(std::move(front), 0);
  EXPECT_EQ(list->Item(list->CurSel()), row1);
  ASSERT_TRUE(list->SwapItems(0, 1));
  EXPECT_EQ(list->CurSel(), 0);
  ASSERT_TRUE(list->Remove(row1));
  EXPECT_EQ(list->CurSel(), -1);
  ASSERT_TRUE(list->SelectItem(0, false));
  // Emptying the list clears the selection too.
  list->RemoveAll();
  EXPECT_EQ(list->CurSel(), -1);
  ASSERT_NE(list->AddItem(std::make_unique<ListLabelElement>()), nullptr);
  W().events.clear();
  // With nothing selected, Return is not taken and raises no activation.
  EXPECT_FALSE(list->OnKey(KeyEvent{KeyEvent::Key::kReturn, {}}));  // nothing selected: nothing to activate
  EXPECT_TRUE(W().events.empty());
}

TEST_F(ControlsTest, LinksInMarkupRaiseLinkWithTheirIndex) {
  auto* label = D().Find<Label>("lnk");
  // The label is repainted first so that its links and their rectangles are laid out before they
  // are read.
  testing::WidgetOf(label)->repaint();
  ASSERT_EQ(label->Links().size(), 2u);
  const Rect second = label->Links()[1].rect;
  // The click lands at the centre of the second link's rectangle, and the event reports link index
  // 1.
  QPoint at(second.left + second.Width() / 2, second.top + second.Height() / 2);
  QTest::mouseClick(testing::WidgetOf(label), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(W().Saw("link:lnk:1:0"));
  EXPECT_EQ(label->LinkTarget(1), "second");
  // A click between the links is nothing.
  W().events.clear();
  // This point is 10 pixels right of the first link's right edge, on the same line as the click
  // above.
  QPoint gap(label->Links()[0].rect.right + 10, at.y());
  QTest::mouseClick(testing::WidgetOf(label), Qt::LeftButton, Qt::NoModifier, gap);
  EXPECT_TRUE(W().events.empty());
}

TEST_F(ControlsTest, TimersTickAsTimerNotificationsUntilKilled) {
  Control* ok = D().Find("okbtn");
  // Timer id 7 with interval 5. Its ticks arrive as timer notifications carrying the id.
  ok->SetTimer(7, 5);
  ASSERT_TRUE(app_.WaitFor([&] { return W().Count("timer:okbtn:7:0") >= 2; }));
  ok->KillTimer(7);
  // This is the number of ticks of timer 7 at the moment it is killed. It must not grow while
  // timer 8 runs.
  int ticks = W().Count("timer:okbtn:7:0");
  // Another timer keeps running while the killed one stays silent.
  ok->SetTimer(8, 5);
  ASSERT_TRUE(app_.WaitFor([&] { return W().Count("timer:okbtn:8:0") >= 3; }));
  EXPECT_EQ(W().Count("timer:okbtn:7:0"), ticks);
  ok->KillTimer(8);
}

TEST_F(ControlsTest, RunLaterWaitsForTheCurrentEventAndSkipsAControlThatWent) {
  std::vector<std::string> order;
  Control* ok = D().Find("okbtn");
  // RunLater is called inside the click handler, yet its callback must run only after the handler
  // finishes.
  W().on_notify = [&](const Notification& n) {
    if (n.type != "click") return;
    ok->RunLater([&] { order.push_back("later"); });
    order.push_back("handler");
  };
  ASSERT_TRUE(D().Click("okbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"handler", "later"}));

  bool ran = false;
  // This label is never added to a window and is destroyed before its queued callback gets a turn.
  auto gone = std::make_unique<Label>();
  gone->RunLater([&] { ran = true; });
  gone.reset();
  bool after = false;
  ok->RunLater([&] { after = true; });  // queued behind the first
  // Callbacks run in the order queued. Once after is set, the destroyed label's turn has passed,
  // so ran staying false shows it was skipped.
  ASSERT_TRUE(app_.WaitFor([&] { return after; }));
  EXPECT_FALSE(ran);
}

TEST_F(ControlsTest, AHostedWidgetIsMadeWhenLaidOutFillsItsControlAndGoesWithIt) {
  auto* panel = D().Find<Container>("panel");
  int made = 0;
  QPointer<QLabel> page;
  // The factory counts its calls, and the QPointer shows whether the widget it made has since been
  // deleted.
  auto hosted = std::make_unique<HostedWidget>([&] {
    ++made;
    page = new QLabel("网页");
    return page.data();
  });
  HostedWidget* control = hosted.get();
  EXPECT_FALSE(control->IsMade());  // nothing is made before the control has a place
  panel->Add(std::move(hosted));
  // Processing events lets the panel lay out the new control, which is when the widget gets made.
  QCoreApplication::processEvents();
  ASSERT_TRUE(control->IsMade());
  ASSERT_FALSE(page.isNull());
  QWidget* frame = testing::WidgetOf(control);
  EXPECT_EQ(page->parentWidget(), frame);
  EXPECT_TRUE(page->isVisible());
  // The made widget is a child of the control's frame and fills it from the origin.
  EXPECT_EQ(page->geometry(), QRect(QPoint(0, 0), frame->size()));

  const int width = frame->width();
  W().Resize(520, 460);
  QCoreApplication::processEvents();
  EXPECT_EQ(frame->width(), width + 100);
  EXPECT_EQ(page->geometry(), QRect(QPoint(0, 0), frame->size()));
  EXPECT_EQ(control->Hosted(), page.data());
  // Resizing refits the same widget, and the factory has still run only once.
  EXPECT_EQ(made, 1);

  EXPECT_TRUE(panel->Remove(control));
  // Removing the control deletes the hosted widget with it.
  EXPECT_TRUE(page.isNull());
}

TEST_F(ControlsTest, AttributesByNameAtRunTime) {
  Control* ok = D().Find("okbtn");
  // Setting width by name fixes the control's width and resizes its widget.
  ASSERT_TRUE(ok->SetAttribute("width", "120"));
  EXPECT_EQ(testing::WidgetOf(ok)->width(), 120);
  EXPECT_EQ(ok->FixedWidth(), 120);
  // Text with brace markup is stored verbatim.
  EXPECT_TRUE(ok->SetAttribute("text", "{i checkbox_p.png}{/i} 搜索提示音"));
  EXPECT_EQ(ok->Text(), "{i checkbox_p.png}{/i} 搜索提示音");
  EXPECT_TRUE(ok->SetAttribute("bkimage", "file='tree_expand.png' source='0,0,16,16' dest='0,5,15,20'"));
  EXPECT_EQ(ok->Attribute("bkimage"), "file='tree_expand.png' source='0,0,16,16' dest='0,5,15,20'");
  EXPECT_TRUE(ok->SetAttribute("normalimage", "file='bitmap.tab.png' source='4,0,19,38' corner='6,10,8,10'"));
  // A value that does not parse, or an unknown attribute name, is refused and leaves the earlier
  // width of 120 in place.
  EXPECT_FALSE(ok->SetAttribute("width", "wide"));
  EXPECT_FALSE(ok->SetAttribute("no_such_attribute", "1"));
  EXPECT_EQ(ok->FixedWidth(), 120);

  // Hiding a control gives its room to the free sibling.
  Control* filler = D().Find("filler");
  int before = testing::WidgetOf(filler)->width();
  D().Find("chk")->SetVisible(false);
  EXPECT_FALSE(testing::WidgetOf(D().Find("chk"))->isVisible());
  EXPECT_EQ(testing::WidgetOf(filler)->width(), before + 70 + 4);

  // Tags are the window's own.
  ok->SetTag(1);
  EXPECT_EQ(ok->Tag(), 1);
}

// The layout opens on page 1. Selecting a page shows only that child and hides the other.
TEST_F(ControlsTest, TabLayoutShowsOneChild) {
  auto* pages = D().Find<TabLayout>("pages");
  EXPECT_EQ(pages->CurSel(), 1);
  EXPECT_FALSE(testing::WidgetOf(D().Find("page0"))->isVisible());
  EXPECT_TRUE(testing::WidgetOf(D().Find("page1"))->isVisible());
  ASSERT_TRUE(pages->SelectItem(0));
  EXPECT_TRUE(testing::WidgetOf(D().Find("page0"))->isVisible());
  EXPECT_FALSE(testing::WidgetOf(D().Find("page1"))->isVisible());
  // Index 2 is refused.
  EXPECT_FALSE(pages->SelectItem(2));
}

// Without want-return, Return is reported as a return notification and puts no line break into the
// text. Once SetWantReturn(true) is set, it inserts a newline.
TEST_F(ControlsTest, RichEditTakesLinesOrRaisesReturn) {
  auto* notes = D().Find<RichEdit>("notes");
  D().Type("notes", "第一");
  D().Press("notes", KeyEvent::Key::kReturn);
  EXPECT_TRUE(W().Saw("return:notes"));
  EXPECT_EQ(notes->Text(), "第一");  // no line break went in
  notes->SetWantReturn(true);
  D().Press("notes", KeyEvent::Key::kReturn);
  D().Type("notes", "b");
  EXPECT_EQ(notes->Text(), "第一\nb");
}

TEST_F(ControlsTest, ProgressKeepsItsValueInRange) {
  auto* prog = D().Find<Progress>("prog");
  // The value comes from the layout. Setting 500 is clamped to the range's top, 200.
  EXPECT_EQ(prog->Value(), 150);
  prog->SetValue(500);
  EXPECT_EQ(prog->Value(), 200);
  prog->SetRange(0, 100);
  // Narrowing the range to 0..100 pulls the value of 200 down to the new top.
  EXPECT_EQ(prog->Value(), 100);
  EXPECT_FALSE(prog->SetAttribute("value", "x"));
}

TEST_F(ControlsTest, ContainersTakeChildrenAtRunTime) {
  auto* panel = D().Find<Container>("panel");
  auto label = std::make_unique<Label>();
  label->SetName("added");
  label->SetText("新增");
  // Shown before it has a place: it must not open as a window of its own.
  label->SetVisible(false);
  label->SetVisible(true);
  EXPECT_FALSE(testing::WidgetOf(label.get())->isVisible());
  panel->Add(std::move(label));
  Control* added = W().FindControl("added");
  ASSERT_NE(added, nullptr);
  // Once added, the control is found by name in the window and belongs to it.
  EXPECT_EQ(added->GetWindow(), &W());
  EXPECT_TRUE(testing::WidgetOf(added)->isVisible());
  EXPECT_EQ(testing::WidgetOf(added)->width(), testing::WidgetOf(panel)->width());
  EXPECT_TRUE(panel->Remove(added));
  // Removing it from the panel also removes its name from the window's lookup.
  EXPECT_EQ(W().FindControl("added"), nullptr);
}

}  // namespace
}  // namespace ui

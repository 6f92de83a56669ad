// The popup notice as a real window on the offscreen platform, timed by a still clock.
#include "mainwindow/popups/popup_dialog.h"

#include <gtest/gtest.h>

#include <QTest>

#include "popup_fixture.h"
#include "ui/controls/label.h"

namespace popups {
namespace {

using testing::PopupTest;

class PopupDialogTest : public PopupTest {
 protected:
  // Creates the notice on the heap with the fixture's still clock and shows it with no owner
  // window. On success it is not deleted here: closing releases it, and TearDown's CloseAll
  // handles any notice still open. Processing events lets the native window appear and take its
  // first geometry before a test reads it.
  PopupDialog* ShowNotice(bool auto_close, uint32_t delay, const std::string& message = "信息发布成功！") {
    auto* notice = new PopupDialog(clock_);
    notice->SetText("{f 微软雅黑 20}{c #FF0000}发布提示{/c}{/f}", message);
    // A failed Show yields nullptr, which every caller checks with ASSERT_NE before using the
    // notice.
    if (!notice->Show(nullptr, auto_close, delay)) return nullptr;
    QCoreApplication::processEvents();
    return notice;
  }
};

// Follows one auto-closing notice with a 5 s delay through its whole life: rise, wait, fade and
// self-deletion, all on the still clock.
TEST_F(PopupDialogTest, RisesIntoTheCornerWaitsThenFadesAndReleasesItself) {
  PopupDialog* notice = ShowNotice(true, 5);
  ASSERT_NE(notice, nullptr);
  const ui::Rect work = WorkArea();
  EXPECT_EQ(ui::testing::WidgetOf(notice)->windowTitle().toStdString(), "通知");
  EXPECT_TRUE(ui::testing::WidgetOf(notice)->windowFlags() & Qt::WindowStaysOnTopHint);
  // The notice rests at alpha 200, which shows as a window opacity of 200 / 255, about 0.784.
  EXPECT_EQ(notice->WindowAlpha(), 200);
  EXPECT_NEAR(ui::testing::WidgetOf(notice)->windowOpacity(), 200 / 255.0, 0.01);

  // Filled at "windowinit": the texts, and the message as high as the window less 60.
  EXPECT_EQ(notice->FindControl("lblTitle")->Text(), "{f 微软雅黑 20}{c #FF0000}发布提示{/c}{/f}");
  EXPECT_EQ(notice->FindControl("txtMessage")->Text(), "信息发布成功！");
  // The window's default height is 200, so the message is 200 − 60 = 140 pixels high.
  EXPECT_EQ(notice->FindControl("txtMessage")->FixedHeight(), 200 - 60);

  // Shown just below the work area, right edges together.
  ui::Rect r = Geometry(*notice);
  // The rectangle's bottom is exclusive, so a top equal to the work area's bottom starts the
  // notice just off-screen.
  EXPECT_EQ(r.top, work.bottom);
  EXPECT_EQ(r.right, work.right);

  // One 10 ms rise step moves the notice up 200 / 30 = 6 pixels (integer division).
  Advance(notice, 10);
  EXPECT_EQ(Geometry(*notice).top, work.bottom - 200 / 30);
  Advance(notice, 320);  // 33 steps of 6 pixels, then the last 2 (200 / 30 = 6)
  EXPECT_EQ(Geometry(*notice).top, work.bottom - 198);
  // A 34th step of 6 would reach 204 and overshoot the 200-pixel target, so the notice is placed
  // exactly on it.
  Advance(notice, 10);
  r = Geometry(*notice);
  EXPECT_EQ(r.top, work.bottom - 200);
  EXPECT_EQ(r.bottom, work.bottom);
  EXPECT_EQ(r.right, work.right);

  // The advances add up to 10 + 320 + 10 + 4660 = 5000 ms, so the wait is due here and alpha is
  // still the resting 200.
  Advance(notice, 4660);  // 5000 ms after showing: the fade starts
  EXPECT_EQ(notice->WindowAlpha(), 200);
  std::vector<int> alphas;
  for (int i = 0; i < 4; ++i) {
    Advance(notice, 50);
    alphas.push_back(notice->WindowAlpha());
  }
  // The fade steps opacity down from 1.0 in fifths, not from the resting alpha: 0.8 × 255 = 204,
  // then 153, 102 and 51.
  EXPECT_EQ(alphas, (std::vector<int>{204, 153, 102, 51}));
  EXPECT_NEAR(ui::testing::WidgetOf(notice)->windowOpacity(), 51 / 255.0, 0.01);
  EXPECT_TRUE(IsOpen(notice));
  // The fifth fade tick closes the notice. Deletion goes through the event loop, so the test waits
  // for it to leave the open list.
  Advance(notice, 50);
  EXPECT_TRUE(app_.WaitFor([&] { return !IsOpen(notice); }));  // closed and deleted
}

// Here no Advance is used: the window's own timer and the real clock drive the motion. With a zero
// delay, the fading notice closes within about 250 ms.
TEST_F(PopupDialogTest, TheWindowsOwnTimerDrivesItOnTheRealClock) {
  PopupDialog* resting = ShowPopupNotice(nullptr, "标题", "停留", false, 0);
  PopupDialog* fading = ShowPopupNotice(nullptr, "标题", "消失", true, 0);
  ASSERT_TRUE(resting && fading);
  EXPECT_TRUE(app_.WaitFor([&] { return !IsOpen(fading); }, std::chrono::seconds(5)));
  EXPECT_TRUE(app_.WaitFor([&] { return Geometry(*resting).top == WorkArea().bottom - 200; },
                           std::chrono::seconds(5)));
  // Once a notice without automatic close has finished rising, its motion has nothing left
  // scheduled.
  EXPECT_FALSE(resting->Motion().NextDue().has_value());
  EXPECT_TRUE(IsOpen(resting));
}

TEST_F(PopupDialogTest, ThePointerHoldsTheNoticeUntilItLeavesTheEnlargedRectangle) {
  PopupDialog* notice = ShowNotice(true, 5);
  ASSERT_NE(notice, nullptr);
  ui::Rect probed;
  bool inside = true;
  // The probe takes the place of the real pointer query. It records the rectangle it is asked
  // about and answers with the test's `inside` flag.
  notice->SetPointerProbe([&](const ui::Rect& enlarged) {
    probed = enlarged;
    return inside;
  });
  Advance(notice, 1000);
  PointerEnters(*notice);  // through the native window's own enter event
  EXPECT_EQ(notice->WindowAlpha(), 255);
  // 50 × 200 ms adds 10 s, well past the 5 s delay. While the pointer stays inside, alpha holds at
  // 255 and no fade starts.
  for (int i = 0; i < 50; ++i) Advance(notice, 200);  // 10 s more: no fade
  EXPECT_EQ(notice->WindowAlpha(), 255);
  EXPECT_TRUE(IsOpen(notice));
  const ui::Rect r = Geometry(*notice);
  // The probed rectangle is the window grown by 10 pixels on every side.
  EXPECT_EQ(probed, (ui::Rect{r.left - 10, r.top - 10, r.right + 10, r.bottom + 10}));

  inside = false;
  // The next 200 ms check sees the pointer outside. Alpha returns to 200 and the full 5 s delay
  // starts again from that check.
  Advance(notice, 200);
  EXPECT_EQ(notice->WindowAlpha(), 200);
  Advance(notice, 4950);  // the whole delay again
  EXPECT_EQ(notice->WindowAlpha(), 200);
  // At 4950 + 100 = 5050 ms after the check, the wait has fired at 5000 and the first fade tick at
  // 5050 has set alpha 204.
  Advance(notice, 100);
  EXPECT_EQ(notice->WindowAlpha(), 204);
}

TEST_F(PopupDialogTest, WithoutAutomaticCloseOnlyTheCloseButtonOrReturnClose) {
  PopupDialog* notice = ShowNotice(false, 0);
  ASSERT_NE(notice, nullptr);
  // 600000 ms is ten minutes of still-clock time. Without automatic close, the notice is still
  // open after it.
  Advance(notice, 600000);
  EXPECT_TRUE(IsOpen(notice));
  ui::testing::PressKey(notice->FindControl("txtMessage"), ui::KeyEvent::Key::kEscape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(IsOpen(notice));
  EXPECT_TRUE(ui::testing::WidgetOf(notice) && ui::testing::WidgetOf(notice)->isVisible());
  // Return closes the notice, while Escape above left it open and visible.
  ui::testing::PressKey(notice->FindControl("txtMessage"), ui::KeyEvent::Key::kReturn);
  EXPECT_TRUE(app_.WaitFor([&] { return !IsOpen(notice); }));

  PopupDialog* second = ShowNotice(true, 5);
  ASSERT_NE(second, nullptr);
  // The close button closes an auto-closing notice well before its delay runs out.
  ASSERT_TRUE(ui::testing::Click(second->FindControl("closebtn")));
  EXPECT_TRUE(app_.WaitFor([&] { return !IsOpen(second); }));
}

// A requested size is used only when both width and height are non-zero; otherwise the default of
// 300 × 200 stays.
TEST_F(PopupDialogTest, TheRequestedSizeAppliesOnlyWhenBothSidesAreGiven) {
  struct Case {
    int width, height;
    ui::Size expected;
  } cases[] = {{360, 240, {360, 240}}, {360, 0, {300, 200}}, {0, 240, {300, 200}}, {0, 0, {300, 200}}};
  for (const Case& c : cases) {
    auto* notice = new PopupDialog(clock_);
    notice->SetText("标题", "内容");
    notice->SetSize(c.width, c.height);
    ASSERT_TRUE(notice->Show(nullptr, false, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(notice->ClientSize(), c.expected) << c.width << "x" << c.height;
    // The message height follows the client height: 240 − 60 = 180, or 200 − 60 = 140.
    EXPECT_EQ(notice->FindControl("txtMessage")->FixedHeight(), c.expected.height - 60);
    // 1000 ms covers the rise for either height: 240 / 30 = 8 pixels a step takes 30 steps (300
    // ms), and 200 needs 34 steps (340 ms).
    Advance(notice, 1000);
    EXPECT_EQ(Geometry(*notice).top, WorkArea().bottom - c.expected.height);
    // CloseAll empties the open list at once, so each case starts with no notice open.
    PopupDialog::CloseAll();
    EXPECT_TRUE(PopupDialog::OpenNotices().empty());
  }
}

TEST_F(PopupDialogTest, LinksInTheMessageOpenWebAddressesOnly) {
  PopupDialog* notice = ShowNotice(
      false, 0,
      "{a http://www.freight.example.net/news}查看详情{/a}<x 20>{a file:///etc/passwd}本地文件{/a}");
  ASSERT_NE(notice, nullptr);
  auto* message = notice->Find<ui::Label>("txtMessage");
  ASSERT_NE(message, nullptr);
  // The clicks below aim at the label's link rectangles, so the label is painted first.
  ui::testing::WidgetOf(message)->repaint();
  ASSERT_EQ(message->Links().size(), 2u);
  for (const ui::LinkArea& link : message->Links()) {
    const QPoint centre((link.rect.left + link.rect.right) / 2, (link.rect.top + link.rect.bottom) / 2);
    QTest::mouseClick(ui::testing::WidgetOf(message), Qt::LeftButton, Qt::NoModifier, centre);
  }
  // Both links were clicked, but only the web address reached the recording opener; the file link
  // was dropped.
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://www.freight.example.net/news"}));
  EXPECT_TRUE(IsOpen(notice));  // a link leaves the notice open
}

TEST_F(PopupDialogTest, WebAddressesAreTheOnlyLinksHandedToTheBrowser) {
  struct Case {
    const char* target;
    const char* address;
  } cases[] = {
      {"http://www.freight.example.net/", "http://www.freight.example.net/"},
      {"https://a.example.com/x?y=1", "https://a.example.com/x?y=1"},
      {"www.freight.example.net", "http://www.freight.example.net"},
      {"", ""},
      {"file:///etc/passwd", ""},
      {"/usr/bin/xterm", ""},
      {"javascript:alert(1)", ""},
      {"ftp://files.example.com/a", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WebAddressOf(c.target), c.address) << c.target;
  // OpenLink returns false for a non-web target and hands nothing to the opener, so only the https
  // address is recorded.
  EXPECT_FALSE(OpenLink("file:///etc/passwd"));
  EXPECT_TRUE(OpenLink("https://a.example.com/"));
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://a.example.com/"}));
}

TEST_F(PopupDialogTest, AMissingLayoutFailsTheShowAndReleasesTheNotice) {
  // Deleting the layout file makes the window fail to build. ShowPopupNotice then returns nullptr
  // and leaves no notice in the open list.
  std::filesystem::remove(app_.DataFolder() / "skin" / "PopupDialog.xml");
  EXPECT_EQ(ShowPopupNotice(nullptr, "标题", "内容", true, 5), nullptr);
  EXPECT_TRUE(PopupDialog::OpenNotices().empty());
}

TEST_F(PopupDialogTest, ScreenshotOfANotice) {
  PopupDialog* notice = ShowNotice(true, 5,
                                   "您的信息已经发布成功，系统将按设定的间隔自动重发。"
                                   "{a http://www.freight.example.net/}查看我的发布{/a}");
  ASSERT_NE(notice, nullptr);
  // 400 ms lets the 200-pixel-high notice finish rising (340 ms) before the screenshot, while it
  // is still short of the 5 s fade.
  Advance(notice, 400);
  const auto file = ScreenshotFile("popup_notice.png");
  ASSERT_TRUE(ui::testing::SaveScreenshot(*notice, file));
  // A file over 1000 bytes shows that a real picture was written.
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

}  // namespace
}  // namespace popups

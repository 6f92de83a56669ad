// Pictures of the publish window's two pages, the resend manager and the publish history with
// fixture data, in <build>/screenshots/. Each picture also checks that the named controls of the
// page are drawn whole inside the window, none cut off at its edge or squeezed to nothing.
#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>

#include "mainwindow/publish/core/publish_store.h"
#include "mainwindow/publish_history/publish_history_dialog.h"
#include "mainwindow/resend_manager/resend_manager_dialog.h"
#include "publish_window_fixture.h"
#include "store/config_store.h"
#include "support/isolation.h"
#include "ui/testing/native.h"

namespace publishtest {
namespace {

// Pictures go to the shared screenshot folder of the test support code.
std::filesystem::path ShotFolder() {
  return testsupport::ScreenshotFolder();
}

// Names of controls that are shown but lie outside the window, or have no room.
std::vector<std::string> Misplaced(const ui::Window& window, const std::vector<std::string>& names) {
  // A control that cannot be found, or is hidden, is reported with a " (not shown)" suffix. This
  // tells it apart from one that is shown but badly placed.
  std::vector<std::string> bad;
  QWidget* top = ui::testing::WidgetOf(window);
  for (const std::string& name : names) {
    const ui::Control* control = window.FindControl(name);
    QWidget* widget = control ? ui::testing::WidgetOf(control) : nullptr;
    // isVisibleTo checks visibility relative to the window. A control on an inactive tab page
    // therefore counts as not shown, which is why page 2 is checked only after switching to it.
    if (!widget || !widget->isVisibleTo(top)) {
      bad.push_back(name + " (not shown)");
      continue;
    }
    // The control's origin is mapped into window coordinates and kept at its own size, so the
    // rectangle can be compared with the window's rectangle.
    const QRect area(widget->mapTo(top, QPoint(0, 0)), widget->size());
    // Under 8 pixels in either dimension counts as squeezed. contains() requires the whole
    // rectangle inside the window, so a control cut by the edge fails too.
    if (area.width() < 8 || area.height() < 8 || !top->rect().contains(area)) bad.push_back(name);
  }
  return bad;
}

void Shoot(const ui::Window& window, const std::string& file) {
  // ASSERT in this void helper ends only the helper, not the calling test, when the picture cannot
  // be saved.
  ASSERT_TRUE(ui::testing::SaveScreenshot(window, ShotFolder() / file));
}

TEST_F(PublishWindowTest, ScreenshotsOfThePublishWindows) {
  publish::PublishStore history(db_);
  // The third row carries quotes and "--", so the picture shows such text in the list.
  history.AddHistoryOnce({0, 1, "上海", "北京", "石家庄->北京,有钢材20吨,求2辆9.6米高栏车,3000元/吨", "010"});
  history.AddHistoryOnce({0, 2, "天津", "北京", "9.6米高栏车求货，今天装车，价格面议", "010"});
  history.AddHistoryOnce({0, 1, "广州", "北京", "急走'; 钢材--20吨\"今天\"装", "010"});
  Publisher pub(ports_.tcp);
  // Logging in gives the window a profile, so the departure and contact fields are filled as they
  // would be in use.
  ASSERT_EQ(pub.Login("pub1", "publisher1"), 0);
  for (int key : {1, 2}) {
    service::ResendTask task;
    task.key = key;
    task.type = key;
    task.text =
        key == 1 ? "北京->上海,有钢材20吨,求2辆9.6米高栏车,3000元/吨" : "13米平板车求货，回程车价格好商量";
    task.interval_minutes = key == 1 ? 5 : 20;
    task.remaining = 3;
    pub.client->AddResendTask(task);
  }

  auto w = OpenSendDialog(*pub.client);
  ASSERT_TRUE(w) << w->LastError();
  Choose(w, "to_prov1", "上海");
  ASSERT_TRUE(w.Type("have_goods", "钢材"));
  ASSERT_TRUE(w.Type("goodsnum", "20"));
  ASSERT_TRUE(w.Type("carsedt", "2"));
  ASSERT_TRUE(w.Type("carlongedt", "9.6"));
  Choose(w, "cartypecmb", "高栏车");
  ASSERT_TRUE(w.Type("costedt", "3000"));
  // The builder runs before the shot, so page 1's text box shows a built sentence.
  ASSERT_TRUE(w.Click("crtaddbtn"));
  Shoot(w.window(), "publish_page1.png");
  EXPECT_EQ(Misplaced(w.window(),
                      {"send1btn",     "send2btn",     "resendmgrbtn", "closebtn",        "goodstype1",
                       "carstype1",    "from_prov1",   "from_city1",   "from_town1",      "to_prov1",
                       "to_city1",     "to_town1",     "have_goods",   "goodsnum",        "haveunit",
                       "carsedt",      "carlongedt",   "cartypecmb",   "costedt",         "costunit",
                       "costdescribe", "crtaddbtn",    "cykeywordbtn", "localkw1btn",     "testrichedit1",
                       "sendto_prov1", "sendto_city1", "phone1opt1",   "mobile1opt1",     "companyopt1",
                       "realnameopt1", "autosendinv1", "autosendnum1", "saveautoresend1", "sendhistorybtn",
                       "clearbtn1",    "sendmsg1btn"}),
            std::vector<std::string>{});

  // Page 2 must be shown before its controls are checked, since hidden page controls would be
  // reported as not shown.
  ASSERT_TRUE(w.Click("send2btn"));
  w.Find<ui::RichEdit>("testrichedit2")->SetText("北京->上海 9.6米高栏车求货");
  Shoot(w.window(), "publish_page2.png");
  std::vector<std::string> page2 = {"goodstype2",      "carstype2",       "from_prov2",   "to_town2",
                                    "addprovbtn",      "addcitybtn",      "addtownbtn",   "localkw2btn",
                                    "testrichedit2",   "sendto_city2",    "realnameopt2", "autosendnum2",
                                    "saveautoresend2", "sendhistorybtn2", "clearbtn2",    "sendmsg2btn"};
  EXPECT_EQ(Misplaced(w.window(), page2), std::vector<std::string>{});
  // The keyboard buttons share one name, so each is looked up by its caption.
  for (const char* key : {"空格", "<-退格", "1", "吨"})
    EXPECT_NE(FindByText(w->Root(), "addkeybtn", key), nullptr) << key;

  // The manager and history windows are opened directly rather than from the publish window, so
  // each gets its own picture.
  auto manager = app_.Open<publishui::ResendManagerDialog>(*pub.client);
  ASSERT_TRUE(manager) << manager->LastError();
  Shoot(manager.window(), "resend_manager.png");
  EXPECT_EQ(Misplaced(manager.window(), {"search1btn", "search2btn", "msglist", "delbtn", "closebtn"}),
            std::vector<std::string>{});

  auto past = app_.Open<publishui::PublishHistoryDialog>(db_);
  ASSERT_TRUE(past) << past->LastError();
  Shoot(past.window(), "publish_history.png");
  EXPECT_EQ(Misplaced(past.window(), {"msglist", "usebtn", "nousebtn", "delbtn", "clearbtn", "closebtn"}),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace publishtest

// The publish window driven by clicks against a freightd: a notice reaches the feed of a client
// watching its departure city, the window paces publications and counts down, re-publishing runs
// on the publisher's clock, and the history and preferences are written only after a send.
#include <gtest/gtest.h>

#include "mainwindow/popups/popup_dialog.h"
#include "mainwindow/publish/core/publish_steps.h"
#include "mainwindow/publish/core/publish_store.h"
#include "mainwindow/publish_history/publish_history_dialog.h"
#include "mainwindow/publish_history/text_rows.h"
#include "mainwindow/resend_manager/resend_manager_dialog.h"
#include "publish_window_fixture.h"
#include "sotp/vocabulary.h"
#include "store/config_store.h"
#include "ui/controls/list.h"

namespace publishtest {
namespace {

using namespace std::chrono_literals;
using ui::testing::Click;

std::vector<publish::HistoryEntry> History(CppSQLite3DB& db) {
  // A new store is built on each call, so it always reads the current database.
  return publish::PublishStore(db).History();
}

bool PopupSays(const std::string& text) {
  for (auto* notice : popups::PopupDialog::OpenNotices()) {
    // A notice counts only when it carries the result title as well as the text, so other popups
    // with the same text are ignored.
    if (notice->MessageText() == text && notice->TitleText() == publish::kResultTitle) return true;
  }
  return false;
}

TEST_F(PublishWindowTest, ANoticeReachesTheDepartureCitysWatcherAndTheNextMustWait) {
  ASSERT_EQ(Login(), 0);  // "demo" watches 北京
  auto main = Open();
  ASSERT_TRUE(main) << main->LastError();
  auto* master = List(main, "Master");
  // The feed must be announced before the baseline slot count is taken, so the +1 awaited below is
  // the published notice alone.
  ASSERT_TRUE(app_.WaitFor([&] { return master->Announced() > 0; }));
  const int32_t before = master->SlotCount();

  Publisher pub(ports_.tcp);
  ASSERT_EQ(pub.Login("pub1", "publisher1"), 0);
  auto w = OpenSendDialog(*pub.client);
  ASSERT_TRUE(w) << w->LastError();
  EXPECT_EQ(w.Find("from_city1")->Text(), "北京");  // the publisher's own city
  Choose(w, "sendto_prov1", "上海");
  // Choosing a province sets its city combo to a city of that name.
  EXPECT_EQ(w.Find("sendto_city1")->Text(), "上海");

  // Quotes, "--" and ";" go out, into the history and onto the other screen as typed.
  const std::string typed = "急走'; 钢材--20吨 \"今天\"装";
  // content is typed with its ASCII spaces removed, which is what goes out and what the history
  // keeps.
  const std::string content = "急走';钢材--20吨\"今天\"装";
  ASSERT_TRUE(w.Type("testrichedit1", typed));
  ASSERT_TRUE(w.Click("sendmsg1btn"));
  // At once a second time: the spacing refuses it with the interval.
  ASSERT_TRUE(w.Click("sendmsg1btn"));
  // The second press is refused locally, so pub.Calls for publish stays at 1 below.
  EXPECT_TRUE(app_.dialogs().Said(publish::SpacingRefusal(30)));

  ASSERT_TRUE(app_.WaitFor([&] { return master->SlotCount() == before + 1; }));
  ASSERT_NE(master->RowAtDisplayRow(0), nullptr);
  EXPECT_EQ(master->RowAtDisplayRow(0)->Message, content);
  EXPECT_EQ(master->RowAtDisplayRow(0)->FromCity, "北京");
  EXPECT_EQ(master->RowAtDisplayRow(0)->ToCity, "上海");
  // The contact column joins phone, company and real name, separated by two spaces.
  EXPECT_EQ(master->RowAtDisplayRow(0)->Phone, "010-62345678  演示物流有限公司  张三");
  ASSERT_TRUE(app_.WaitFor([&] { return PopupSays(publish::ResultText(0)); }));
  ASSERT_EQ(History(db_).size(), 1u);
  EXPECT_EQ(History(db_)[0].content, content);
  EXPECT_EQ(pub.Calls(sotp::kSignPublish), 1u);

  // Both publish buttons count down while the spacing lasts, and come back after it.
  auto* first = w.Find("sendmsg1btn");
  auto* second = w.Find("sendmsg2btn");
  // The countdown starts at 30, the spacing in seconds. Advancing 12 s then shows 30 − 12 = 18 on
  // both buttons, and the last 18 s ends it.
  ASSERT_TRUE(app_.WaitFor([&] { return !first->IsEnabled() && first->Text().rfind("发布(", 0) == 0; }));
  EXPECT_EQ(first->Text(), "发布(30)");
  EXPECT_FALSE(second->IsEnabled());
  pub.clock.Advance(12s);
  ASSERT_TRUE(app_.WaitFor([&] { return first->Text() == "发布(18)" && second->Text() == "发布(18)"; }));
  pub.clock.Advance(18s);
  ASSERT_TRUE(app_.WaitFor([&] { return first->IsEnabled() && first->Text() == "发布"; }));
  EXPECT_TRUE(second->IsEnabled());

  // The same text again goes out and keeps its one history row.
  ASSERT_TRUE(w.Click("sendmsg1btn"));
  ASSERT_TRUE(app_.WaitFor([&] { return pub.Calls(sotp::kSignPublish) == 2; }));
  // The same content goes out again, but AddHistoryOnce refuses the duplicate, so one row remains.
  EXPECT_EQ(History(db_).size(), 1u);
}

TEST_F(PublishWindowTest, TheMainWindowsPublishButtonAndMenuItemOpenIt) {
  ASSERT_EQ(Login(), 0);
  auto main = Open();
  ASSERT_TRUE(main) << main->LastError();
  std::vector<std::string> seen;
  // The handler records each modal window's class, title and departure city, then returns 0 to
  // close it. Both the button and the menu item must open the dialog.
  app_.dialogs().OnModal([&](ui::Window& window) {
    seen.push_back(window.ClassName() + " " + window.Title() + " " +
                   window.FindControl("from_city1")->Text());
    return 0;
  });
  ASSERT_TRUE(main.Click("sendbtn"));
  ASSERT_TRUE(main.Click("menu1"));
  ASSERT_NE(main->LastOpenedMenu(), nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(main->LastOpenedMenu(), "menu1_5"));
  ASSERT_TRUE(app_.WaitFor([&] { return seen.size() == 2; }));
  // Opened over the main window, departing from the city it watches.
  EXPECT_EQ(seen, (std::vector<std::string>{"SendDialog 发布 北京", "SendDialog 发布 北京"}));
}

TEST_F(PublishWindowTest, ANoticeRegisteredForThreeMinutesOnceIsSentAgainOnceThenLeavesTheManager) {
  Publisher pub(ports_.tcp);
  ASSERT_EQ(pub.Login("pub1", "publisher1"), 0);
  auto w = OpenSendDialog(*pub.client);
  ASSERT_TRUE(w) << w->LastError();
  Choose(w, "autosendinv1", "每隔 3 分钟");
  // The count combo offers 5 choices, and the first, "一共重发 1 次", is selected.
  EXPECT_EQ(w.Find<ui::Combo>("autosendnum1")->Count(), 5);
  EXPECT_EQ(w.Find("autosendnum1")->Text(), "一共重发 1 次");
  ASSERT_TRUE(w.Type("testrichedit1", "整车钢材求高栏"));
  ASSERT_TRUE(w.Click("sendmsg1btn"));
  ASSERT_TRUE(app_.WaitFor([&] { return pub.Calls(sotp::kSignPublish) == 1; }));
  ASSERT_EQ(pub.client->ResendTaskCount(), 1);

  // The manager lists it as registered.
  std::vector<std::vector<std::string>> rows;
  // The four columns read are type, text, interval in minutes and remaining count.
  auto read_manager = [&](ui::Window& window) {
    rows.clear();
    auto* list = window.Find<ui::List>("msglist");
    for (int i = 0; list && i < list->ItemCount(); ++i) {
      std::vector<std::string> columns;
      for (size_t c = 0; c < 4; ++c) columns.push_back(publishui::ColumnText(*list->Item(i), c));
      rows.push_back(columns);
    }
    return 0;
  };
  app_.dialogs().OnModal(read_manager);
  ASSERT_TRUE(w.Click("resendmgrbtn"));
  ASSERT_EQ(app_.dialogs().Last().kind, "modal");
  EXPECT_EQ(app_.dialogs().Last().text, "ResendManagerDialog");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"货源", "整车钢材求高栏", "3", "1"}));

  // Two passes, two minutes on: nothing yet. The pass at least three minutes on sends it again.
  pub.RunResendPasses(2);
  EXPECT_EQ(pub.Calls(sotp::kSignRepublish), 0u);
  pub.RunResendPasses(2);
  ASSERT_TRUE(app_.WaitFor([&] { return pub.Calls(sotp::kSignRepublish) == 1; }));
  EXPECT_EQ(pub.watcher.Calls(sotp::kSignRepublish)[0].ResultCode(), 0);
  EXPECT_EQ(pub.client->ResendTaskCount(), 0);
  pub.RunResendPasses(4);
  EXPECT_EQ(pub.Calls(sotp::kSignRepublish), 1u);

  // The modal handler is still installed. It clears rows and finds the list empty.
  ASSERT_TRUE(w.Click("resendmgrbtn"));
  EXPECT_TRUE(rows.empty());
}

TEST_F(PublishWindowTest, TheServicesAnswersArePoppedUpAsTheyCome) {
  // "tester" may not publish (1); "busy" may publish one notice a day (2 for the next).
  struct Case {
    const char* account;
    std::vector<int32_t> codes;
  };
  const Case cases[] = {{"tester", {1}}, {"busy", {0, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    // Popups from the previous account are closed, so PopupSays cannot match a stale result.
    popups::PopupDialog::CloseAll();
    Publisher pub(ports_.tcp);
    ASSERT_EQ(pub.Login(c.account, c.account), 0);
    auto w = OpenSendDialog(*pub.client);
    ASSERT_TRUE(w) << w->LastError();
    for (size_t i = 0; i < c.codes.size(); ++i) {
      w.Find<ui::RichEdit>("testrichedit1")
          ->SetText(std::string(c.account) + "的第" + std::to_string(i) + "条");
      // Moving the clock 30 s before each send keeps the 30-second spacing from refusing it.
      pub.clock.Advance(30s);
      ASSERT_TRUE(w.Click("sendmsg1btn"));
      // Calls are counted per Publisher, and each case has a new one, so the i-th send makes i+1
      // calls.
      ASSERT_TRUE(app_.WaitFor([&] { return pub.Calls(sotp::kSignPublish) == i + 1; }));
      EXPECT_EQ(pub.watcher.Calls(sotp::kSignPublish)[i].ResultCode(), c.codes[i]);
      ASSERT_TRUE(app_.WaitFor([&] { return PopupSays(publish::ResultText(c.codes[i])); }));
    }
  }
  // The history holds what went out, whatever the service answered (it is written once the
  // request is sent).
  EXPECT_EQ(History(db_).size(), 3u);
}

TEST_F(PublishWindowTest, WithThreeTasksOnlyAPublicationWithAnIntervalAsks) {
  Publisher pub(ports_.tcp);
  ASSERT_EQ(pub.Login("pub1", "publisher1"), 0);
  for (int key = 1; key <= 3; ++key) {
    service::ResendTask task;
    task.key = key;
    task.text = "任务" + std::to_string(key);
    task.interval_minutes = 30;
    task.remaining = 5;
    // last_send is set to the current time, so no task falls due during the test.
    task.last_send = pub.clock.TickMs();
    pub.client->AddResendTask(task);
  }
  auto w = OpenSendDialog(*pub.client);
  ASSERT_TRUE(w) << w->LastError();
  ASSERT_TRUE(w.Type("testrichedit1", "零担配货"));

  // No interval: no question, the notice goes.
  ASSERT_TRUE(w.Click("sendmsg1btn"));
  ASSERT_TRUE(app_.WaitFor([&] { return pub.Calls(sotp::kSignPublish) == 1; }));
  EXPECT_FALSE(app_.dialogs().Said(publish::TooManyResendQuestion()));
  // The clock moves past the spacing so the next press is not refused for spacing.
  pub.clock.Advance(30s);

  // An interval: the question. No publishes nothing.
  Choose(w, "autosendinv1", "每隔 5 分钟");
  app_.dialogs().AnswerQuestionsWith(false);
  ASSERT_TRUE(w.Click("sendmsg1btn"));
  EXPECT_TRUE(app_.dialogs().Said(publish::TooManyResendQuestion()));
  // Publishing would start the spacing, so CanPublishNow still being true shows no publication
  // began.
  EXPECT_TRUE(pub.client->CanPublishNow());  // nothing went out
  EXPECT_EQ(pub.client->ResendTaskCount(), 3);

  // Yes publishes without registering.
  app_.dialogs().AnswerQuestionsWith(true);
  ASSERT_TRUE(w.Click("sendmsg1btn"));
  ASSERT_TRUE(app_.WaitFor([&] { return pub.Calls(sotp::kSignPublish) == 2; }));
  // A yes answer publishes, but the task count stays at 3, so no new task is registered.
  EXPECT_EQ(pub.client->ResendTaskCount(), 3);
}

TEST_F(PublishWindowTest, LocalRefusalsAndAFailedSendWriteNothingButTheRegistration) {
  Publisher offline(ports_.tcp);  // never logged in: the publish call cannot go out
  auto w = OpenSendDialog(*offline.client);
  ASSERT_TRUE(w) << w->LastError();
  ASSERT_NE(w.Find<ui::Combo>("sendto_prov1"), nullptr);
  const std::pair<std::string, std::string> refusals[] = {
      {"", "您还没有填写信息内容！"},
      {std::string(151, 'a'), "每条信息最多不得超过150个字符！"},
      {"请打电话1234567", "信息内容中有疑似电话信息，请重新编辑"},
  };
  for (const auto& [text, refusal] : refusals) {
    w.Find<ui::RichEdit>("testrichedit2")->SetText(text);
    // The dialog log is cleared before each press, so Last() is this press's refusal.
    app_.dialogs().Clear();
    ASSERT_TRUE(w.Click("sendmsg2btn"));
    EXPECT_EQ(app_.dialogs().Last().text, refusal);
    EXPECT_EQ(app_.dialogs().Last().caption, "提示");
  }
  EXPECT_TRUE(History(db_).empty());

  // The call fails: "too frequent" is shown, the registration made before it stays.
  Choose(w, "autosendinv2", "每隔 10 分钟");
  w.Find<ui::RichEdit>("testrichedit2")->SetText("一车煤炭");
  ASSERT_TRUE(w.Click("sendmsg2btn"));
  ASSERT_TRUE(app_.WaitFor([&] { return PopupSays(publish::ResultText(3)); }));
  EXPECT_TRUE(History(db_).empty());
  EXPECT_EQ(offline.client->ResendTaskCount(), 1);
}

TEST_F(PublishWindowTest, ContactChoicesAreRememberedForTheAccount) {
  // The account row is inserted before the window opens, so the window starts from mask 7.
  db_.execDML(
      "insert into Account_tbl (username, resendinv, resendnum, isonlyemergency) values ('pub1', 0, 0, 7)");
  Publisher pub(ports_.tcp);
  ASSERT_EQ(pub.Login("pub1", "publisher1"), 0);
  {
    auto w = OpenSendDialog(*pub.client);
    ASSERT_TRUE(w) << w->LastError();
    // Mask 7: company and real name ticked; no net phone in this profile, so that option is off.
    EXPECT_TRUE(Ticked(w, "phone1opt2"));
    EXPECT_TRUE(Ticked(w, "companyopt2"));
    EXPECT_TRUE(Ticked(w, "realnameopt2"));
    EXPECT_FALSE(Ticked(w, "netphoneopt2"));
    EXPECT_FALSE(w.Find("netphoneopt2")->IsEnabled());
    EXPECT_TRUE(w.Find("mobile1opt2")->IsVisible());
    EXPECT_FALSE(w.Find("mobile2opt2")->IsVisible());
    EXPECT_FALSE(Ticked(w, "mobile1opt2"));

    ASSERT_TRUE(w.Click("send2btn"));
    // On page 2, the click on companyopt2 unticks it and the click on mobile1opt2 ticks it, which
    // the reopened window confirms below.
    ASSERT_TRUE(w.Click("companyopt2"));
    ASSERT_TRUE(w.Click("mobile1opt2"));
    Choose(w, "autosendinv2", "每隔 20 分钟");
    Choose(w, "autosendnum2", "一共重发 2 次");
    ASSERT_TRUE(w.Click("saveautoresend2"));
    w.Find<ui::RichEdit>("testrichedit2")->SetText("专线往返");
    ASSERT_TRUE(w.Click("sendmsg2btn"));
    ASSERT_TRUE(app_.WaitFor([&] { return pub.Calls(sotp::kSignPublish) == 1; }));
    // The contact that went out now carries the mobile number and omits the company.
    EXPECT_EQ(History(db_).at(0).contact, "010-62345678 13812345678  张三");
  }
  // The preferences are read after the first window's scope has ended. They hold interval 20,
  // count 2, and the mask with the first mobile bit and real name.
  EXPECT_EQ(publish::PublishStore(db_).Preferences("pub1"),
            (publish::PublishPreferences{20, 2, publish::MobileBit(0) | publish::kMaskRealName}));

  auto again = OpenSendDialog(*pub.client);
  ASSERT_TRUE(again) << again->LastError();
  // Both pages of the reopened window show the same restored choices, including the save option.
  for (const char* page : {"1", "2"}) {
    const std::string k = page;
    EXPECT_TRUE(Ticked(again, ("mobile1opt" + k).c_str()));
    EXPECT_FALSE(Ticked(again, ("companyopt" + k).c_str()));
    EXPECT_TRUE(Ticked(again, ("realnameopt" + k).c_str()));
    EXPECT_EQ(again.Find("autosendinv" + k)->Text(), "每隔 20 分钟");
    EXPECT_EQ(again.Find("autosendnum" + k)->Text(), "一共重发 2 次");
    EXPECT_TRUE(Ticked(again, ("saveautoresend" + k).c_str()));
  }
}

TEST_F(PublishWindowTest, AHistoryEntryPickedFromPageTwoFillsPageTwo) {
  publish::PublishStore history(db_);
  history.AddHistoryOnce({0, 1, "上海", "北京", "钢材20吨求车", "010"});
  history.AddHistoryOnce({0, 2, "天津", "北京", "9.6米高栏车求货", "010"});
  Publisher pub(ports_.tcp);
  auto w = OpenSendDialog(*pub.client);
  ASSERT_TRUE(w) << w->LastError();
  ASSERT_TRUE(w.Click("send2btn"));
  // send2btn selects the tab at index 1.
  EXPECT_EQ(w.Find<ui::TabLayout>("switch")->CurSel(), 1);
  Choose(w, "sendto_prov2", "广东");
  // The route is recorded here so the checks below can show that a pick leaves it as it was.
  const std::string departure = w.Find("from_city2")->Text();
  const std::string destination = w.Find("sendto_city2")->Text();

  // Closed without a pick: nothing changes.
  w.Find<ui::RichEdit>("testrichedit2")->SetText("原有内容");
  // The handler closes the history through closebtn and returns the window's result, so nothing is
  // picked.
  app_.dialogs().OnModal([](ui::Window& window) {
    Click(window.FindControl("closebtn"));
    return window.Result();
  });
  ASSERT_TRUE(w.Click("sendhistorybtn2"));
  EXPECT_EQ(w.Find("testrichedit2")->Text(), "原有内容");
  EXPECT_TRUE(Ticked(w, "goodstype2"));

  // The vehicle notice picked: page 2 gets its text and type, nothing else moves.
  std::vector<std::string> listed;
  // The rows are listed in insertion order as type|text. Row 1, the vehicle notice, is picked with
  // usebtn.
  app_.dialogs().OnModal([&](ui::Window& window) {
    auto* list = window.Find<ui::List>("msglist");
    for (int i = 0; i < list->ItemCount(); ++i)
      listed.push_back(publishui::ColumnText(*list->Item(i), 0) + "|" +
                       publishui::ColumnText(*list->Item(i), 1));
    Click(list->Item(1));
    Click(window.FindControl("usebtn"));
    return window.Result();
  });
  ASSERT_TRUE(w.Click("sendhistorybtn2"));
  EXPECT_EQ(listed, (std::vector<std::string>{"货源|钢材20吨求车", "车源|9.6米高栏车求货"}));
  EXPECT_EQ(app_.dialogs().Last().text, "PublishHistoryDialog");
  EXPECT_EQ(w.Find("testrichedit2")->Text(), "9.6米高栏车求货");
  EXPECT_TRUE(Ticked(w, "carstype2"));
  EXPECT_FALSE(Ticked(w, "goodstype2"));
  EXPECT_TRUE(Ticked(w, "goodstype1"));  // page 1 untouched
  EXPECT_EQ(w.Find("testrichedit1")->Text(), "");
  EXPECT_EQ(w.Find("from_city2")->Text(), departure);
  EXPECT_EQ(w.Find("sendto_city2")->Text(), destination);
}

}  // namespace
}  // namespace publishtest

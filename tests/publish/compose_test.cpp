// Composing in the publish window, without a service: the builder and its order of parts, the
// phrase and category menus, the soft keyboard and insert buttons, the text boxes' menu, and the
// resend manager's and publish history's own buttons.
#include <gtest/gtest.h>

#include "mainwindow/publish/core/publish_store.h"
#include "mainwindow/publish_history/publish_history_dialog.h"
#include "mainwindow/publish_history/text_rows.h"
#include "mainwindow/resend_manager/resend_manager_dialog.h"
#include "publish_window_fixture.h"
#include "store/config_store.h"
#include "ui/container.h"
#include "ui/controls/list.h"
#include "ui/menu.h"

namespace publishtest {
namespace {

using ui::testing::Click;

// The publisher never logs in, so nothing reaches the service. Only the builder's own text
// assembly is checked here.
TEST_F(PublishWindowTest, TheBuilderWritesItsSentenceAndPutsTheOfferFirst) {
  Publisher offline(ports_.tcp);
  auto w = OpenSendDialog(*offline.client);
  ASSERT_TRUE(w) << w->LastError();
  Choose(w, "from_prov1", "河北");
  Choose(w, "from_city1", "石家庄");
  // With the district left at "无", the expected sentence below carries only the two cities,
  // "石家庄->北京".
  EXPECT_EQ(w.Find("from_town1")->Text(), "无");
  Choose(w, "to_prov1", "北京");
  Choose(w, "to_city1", "北京");
  ASSERT_TRUE(w.Type("have_goods", "钢材"));
  ASSERT_TRUE(w.Type("goodsnum", "20"));
  Choose(w, "haveunit", "吨");
  ASSERT_TRUE(w.Type("carsedt", "2"));
  ASSERT_TRUE(w.Type("carlongedt", "9.6"));
  Choose(w, "cartypecmb", "高栏车");
  ASSERT_TRUE(w.Type("costedt", "3000"));
  Choose(w, "costunit", "吨");
  ASSERT_TRUE(w.Click("crtaddbtn"));
  // The sentence has four parts, joined by commas. The route comes first. The goods part follows
  // 有, with the quantity and unit after the goods. The request part follows 求, with count, length
  // in metres and vehicle type. The cost ends it, with its unit written as "元/吨".
  EXPECT_EQ(w.Find("testrichedit1")->Text(), "石家庄->北京,有钢材20吨,求2辆9.6米高栏车,3000元/吨");

  // A vehicle notice: the vehicle part moves first and the words change places.
  auto* builder = w.Find<ui::Container>("quickcreate");
  // Order is read from the children's positions inside the quickcreate container, so a goods
  // notice puts goodslayout above carlayout.
  EXPECT_LT(builder->IndexOf(w.Find("goodslayout")), builder->IndexOf(w.Find("carlayout")));
  // Ticking the vehicle type both reorders the two layouts and swaps the labels 有 and 求.
  ASSERT_TRUE(w.Click("carstype1"));
  EXPECT_LT(builder->IndexOf(w.Find("carlayout")), builder->IndexOf(w.Find("goodslayout")));
  // The labels hold markup with a font tag, so the whole marked-up string is compared, not only
  // the visible word.
  EXPECT_EQ(w.Find("txthave")->Text(), "{f 微软雅黑 13}求{/f}");
  EXPECT_EQ(w.Find("txtrequest")->Text(), "{f 微软雅黑 13}有{/f}");
  // A second press appends to the existing text after a ";" instead of replacing it. The new
  // sentence puts the vehicles under 有 and the goods under 求.
  ASSERT_TRUE(w.Click("crtaddbtn"));
  EXPECT_EQ(w.Find("testrichedit1")->Text(),
            "石家庄->北京,有钢材20吨,求2辆9.6米高栏车,3000元/"
            "吨;石家庄->北京,有2辆9.6米高栏车,求钢材20吨,3000元/吨");
  // Going back to the goods type restores both the original order and the labels.
  ASSERT_TRUE(w.Click("goodstype1"));
  EXPECT_LT(builder->IndexOf(w.Find("goodslayout")), builder->IndexOf(w.Find("carlayout")));
  EXPECT_EQ(w.Find("txthave")->Text(), "{f 微软雅黑 13}有{/f}");
}

// The featured keyword row is inserted before the window opens, so that the local keyword menu
// later offers "特色一".
TEST_F(PublishWindowTest, MenusKeyboardAndInsertButtonsWriteAtTheCaret) {
  db_.execDML("insert into Featurekeyword_tbl (keyword) values ('特色一')");
  Publisher offline(ports_.tcp);
  auto w = OpenSendDialog(*offline.client);
  ASSERT_TRUE(w) << w->LastError();
  // Page 2 is shown because the soft keyboard and the insert buttons write into testrichedit2.
  ASSERT_TRUE(w.Click("send2btn"));
  auto* edit = w.Find<ui::RichEdit>("testrichedit2");
  edit->SetText("AB");
  // With the caret between A and B, every insertion below lands there. The caret stays after each
  // inserted text, so later insertions follow earlier ones in order.
  edit->SetCaretPosition(1);

  // Soft keyboard: a key, the space, the backspace.
  ASSERT_TRUE(Click(FindByText(w->Root(), "addkeybtn", "吨")));
  ASSERT_TRUE(Click(FindByText(w->Root(), "addkeybtn", "空格")));
  EXPECT_EQ(edit->Text(), "A吨 B");
  // The backspace removes the character before the caret, here the space just typed, leaving
  // "A吨B".
  ASSERT_TRUE(Click(FindByText(w->Root(), "addkeybtn", "<-退格")));
  EXPECT_EQ(edit->Text(), "A吨B");
  // Focus goes back to the text box after a button click, so typing can continue there.
  EXPECT_TRUE(edit->HasFocus());

  // Insert buttons take the route combos' texts.
  Choose(w, "to_prov2", "河北");
  Choose(w, "to_city2", "保定");
  // addcitybtn inserts the city combo's text, not the province's, giving "保定".
  ASSERT_TRUE(w.Click("addcitybtn"));
  EXPECT_EQ(edit->Text(), "A吨保定B");
  EXPECT_NE(w.Find("to_town2")->Text(), "无");  // page 2's destination district has no "无"

  // A category button: its keywords, with the second table's words under a keyword that names
  // a category there.
  ASSERT_TRUE(Click(FindByText(w->Root(), "cywordbtn", "【货物中类】")));
  ui::Menu* menu = w->LastPopupMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Count(), 22u);
  EXPECT_EQ(menu->Item(0)->Text(), "原料");
  ui::MenuItem* food = nullptr;
  for (size_t i = 0; i < menu->Count(); ++i) {
    if (menu->Item(i)->Text() == "食物食品类") food = menu->Item(i);
  }
  ASSERT_NE(food, nullptr);
  ASSERT_NE(food->Submenu(), nullptr);
  EXPECT_EQ(food->Submenu()->Count(), 6u);
  EXPECT_EQ(menu->Item(0)->Submenu(), nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(menu, "menu_send2_keyword"));  // the first: 原料
  // The chosen keyword goes in at the caret, after "保定" and before "B".
  EXPECT_EQ(edit->Text(), "A吨保定原料B");

  // Featured then local keywords.
  ASSERT_TRUE(w.Click("localkw2btn"));
  ASSERT_NE(w->LastPopupMenu(), nullptr);
  // The one item comes from the Featurekeyword_tbl row inserted above.
  ASSERT_EQ(w->LastPopupMenu()->Count(), 1u);  // no profile: no local keywords
  EXPECT_EQ(w->LastPopupMenu()->Item(0)->Name(), "menu_localkw2_item");
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastPopupMenu(), "menu_localkw2_item"));
  EXPECT_EQ(edit->Text(), "A吨保定原料特色一B");

  // Page 1's common phrases go into page 1's text.
  ASSERT_TRUE(w.Click("cykeywordbtn"));
  ASSERT_EQ(w->LastPopupMenu()->Count(), 20u);
  EXPECT_EQ(w->LastPopupMenu()->Item(0)->Text(), "随车装");
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastPopupMenu(), "menu_send1_keyword"));
  EXPECT_EQ(w.Find("testrichedit1")->Text(), "随车装");
}

TEST_F(PublishWindowTest, TheTextMenuOffersWhatAppliesAndActsOnItsBox) {
  Publisher offline(ports_.tcp);
  auto w = OpenSendDialog(*offline.client);
  ASSERT_TRUE(w) << w->LastError();
  auto* edit = w.Find<ui::RichEdit>("testrichedit1");
  edit->SetText("石家庄到北京");

  // The right-click menu is rebuilt on each opening from the box's state. With nothing selected,
  // Cut and Copy are disabled.
  ASSERT_TRUE(w.RightClick("testrichedit1"));
  ui::Menu* menu = w->LastTextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->Find("Menu_Cut")->IsEnabled());
  EXPECT_FALSE(menu->Find("Menu_Copy")->IsEnabled());
  ASSERT_TRUE(ui::testing::ChooseMenuItem(menu, "Menu_SelAll"));
  EXPECT_EQ(edit->SelectedText(), "石家庄到北京");

  // Positions count characters, so 3 to 6 selects "到北京" after the three characters of "石家庄".
  edit->SetSelection(3, 6);
  ASSERT_TRUE(w.RightClick("testrichedit1"));
  menu = w->LastTextMenu();
  EXPECT_TRUE(menu->Find("Menu_Cut")->IsEnabled());
  // Cut removes the selection and also fills the clipboard, which is why Paste is enabled on the
  // next opening.
  ASSERT_TRUE(ui::testing::ChooseMenuItem(menu, "Menu_Cut"));
  EXPECT_EQ(edit->Text(), "石家庄");
  edit->SetCaretPosition(0);
  ASSERT_TRUE(w.RightClick("testrichedit1"));
  EXPECT_TRUE(w->LastTextMenu()->Find("Menu_Paste")->IsEnabled());
  // Pasting at caret 0 puts the cut text in front, giving "到北京石家庄".
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastTextMenu(), "Menu_Paste"));
  EXPECT_EQ(edit->Text(), "到北京石家庄");
}

// The tasks are added with key 20 first, yet the list shows them in ascending key order. Type 1
// shows as 货源 and type 2 as 车源.
TEST_F(PublishWindowTest, TheResendManagerRemovesTheSelectedTask) {
  Publisher offline(ports_.tcp);
  for (int key : {20, 10}) {
    service::ResendTask task;
    task.key = key;
    task.type = key == 10 ? 1 : 2;
    task.text = "任务" + std::to_string(key);
    task.interval_minutes = 5;
    task.remaining = 2;
    offline.client->AddResendTask(task);
  }
  auto w = app_.Open<publishui::ResendManagerDialog>(*offline.client);
  ASSERT_TRUE(w) << w->LastError();
  auto* list = w.Find<ui::List>("msglist");
  ASSERT_EQ(list->ItemCount(), 2);
  EXPECT_EQ(publishui::ColumnText(*list->Item(0), 0), "货源");  // ascending keys
  EXPECT_EQ(publishui::ColumnText(*list->Item(0), 1), "任务10");
  EXPECT_EQ(publishui::ColumnText(*list->Item(1), 0), "车源");
  ASSERT_TRUE(w.Click("delbtn"));  // nothing selected: nothing happens
  EXPECT_EQ(offline.client->ResendTaskCount(), 2);
  // Selecting row 1 (key 20) and deleting removes it from both the list and the client's task
  // store, leaving key 10.
  ASSERT_TRUE(Click(list->Item(1)));
  ASSERT_TRUE(w.Click("delbtn"));
  EXPECT_EQ(list->ItemCount(), 1);
  std::vector<service::ResendTask> left;
  offline.client->GetResendTasks(left);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].key, 10);
}

TEST_F(PublishWindowTest, TheHistoryWindowDeletesClearsAndForgetsThePick) {
  publish::PublishStore store(db_);
  // All three rows have type 1 and distinct contents, so each AddHistoryOnce call adds a row.
  for (const char* text : {"一", "二", "三"}) store.AddHistoryOnce({0, 1, "上海", "北京", text, "010"});
  auto w = app_.Open<publishui::PublishHistoryDialog>(db_);
  ASSERT_TRUE(w) << w->LastError();
  auto* list = w.Find<ui::List>("msglist");
  ASSERT_EQ(list->ItemCount(), 3);
  ASSERT_TRUE(Click(list->Item(1)));
  // Deleting the middle row shifts "三" up to row 1, in the list and in the store alike.
  ASSERT_TRUE(w.Click("delbtn"));
  ASSERT_EQ(list->ItemCount(), 2);
  EXPECT_EQ(publishui::ColumnText(*list->Item(1), 1), "三");
  EXPECT_EQ(store.History().size(), 2u);
  EXPECT_EQ(store.History()[1].content, "三");

  ASSERT_TRUE(w.Click("nousebtn"));
  // nousebtn leaves the pick at type 0, while every stored row has type 1, so no row was picked.
  EXPECT_EQ(w->Pick().type, 0);
  ASSERT_TRUE(w.Click("clearbtn"));
  // Clearing empties both the list and the stored history.
  EXPECT_EQ(list->ItemCount(), 0);
  EXPECT_TRUE(store.History().empty());
  ASSERT_TRUE(w.Click("usebtn"));  // nothing selected: stays open, picks nothing
  EXPECT_TRUE(w->IsCreated());
  EXPECT_EQ(w->Pick().text, "");
}

}  // namespace
}  // namespace publishtest

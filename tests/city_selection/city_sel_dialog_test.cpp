/*
 * Drives the city selection dialog through a test application and a config store of the test's
 * own. Each test registers an action with the app's dialogs, then calls RunCitySelection, which
 * blocks in the modal run while the action clicks, types and presses keys in the window. The
 * action must end by closing the window, and the places that reach the caller come back as one
 * comma-joined string, or empty when nothing is confirmed. ClickItem and Chosen find list rows by
 * their text, so the tests name places, not positions.
 */
#include "mainwindow/city_selection/city_sel_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

#include "mainwindow/list_editing/list_items.h"
#include "store/config_store.h"
#include "ui/container.h"
#include "ui/controls/combo.h"
#include "ui/controls/list.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace city_selection {
namespace {

using Words = std::vector<std::string>;

// Clicks (or double-clicks) the item with the text, scrolled into view first.
bool ClickItem(ui::Window& w, const char* list_name, const std::string& text, bool twice = false) {
  // A list missing from the window gives false rather than a crash, so a renamed control fails the
  // assertion that calls this.
  auto* list = w.Find<ui::List>(list_name);
  if (!list) return false;
  const Words texts = list_editing::ItemTexts(*list);
  // The first row whose text matches is the one clicked; if no row matches, the loop ends and
  // false is returned.
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] != text) continue;
    // Scrolled into view first so the click lands on a row that is on screen; rows far down a long
    // province list would otherwise be missed.
    list->EnsureVisible(static_cast<int>(i));
    ui::Control* item = list->Item(static_cast<int>(i));
    return twice ? ui::testing::DoubleClick(item) : ui::testing::Click(item);
  }
  return false;
}

Words Chosen(ui::Window& w) {
  return list_editing::ItemTexts(*w.Find<ui::List>("keywordlist"));
}

class CitySelDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store must open as Ready, or every test below would run against a missing table; the
    // callback given to the open ignores what it is passed.
    ASSERT_EQ(store::OpenConfigStore(db_, app_.DataFolder(), [](auto&, auto&) {}).status,
              store::OpenStatus::Ready);
  }
  void TearDown() override { db_.close(); }

  // Runs the window as a caller does, with the user's actions done by act inside the modal run.
  std::string Run(const std::function<void(ui::Window&)>& act) {
    // Registered before the call below, because RunCitySelection does not return until the modal
    // run ends. The wait ends once the window is gone or has a nonzero result; an action that
    // leaves it open fails with "window not closed".
    app_.dialogs().OnModal([&](ui::Window& w) {
      act(w);
      EXPECT_TRUE(app_.WaitFor([&] { return !w.IsCreated() || w.Result() != 0; })) << "window not closed";
      return w.Result();
    });
    // No parent window is given; the title passed here is the one the first test expects on the
    // window and its title label.
    return RunCitySelection(db_, nullptr, kAdvancedSearchTitle);
  }

  CppSQLite3DB db_;  // the test's own store, handed to the window
  ui::testing::App app_;
};

TEST_F(CitySelDialogTest, ConfirmReturnsTheChosenPlacesInOrder) {
  const std::string result = Run([](ui::Window& w) {
    EXPECT_EQ(w.Title(), kAdvancedSearchTitle);
    EXPECT_EQ(w.FindControl("titlelbl")->Text(), kAdvancedSearchTitle);
    ASSERT_TRUE(ClickItem(w, "provlist", "河北"));
    // With a province selected and no city, the add button adds the province's own name.
    ASSERT_TRUE(ui::testing::Click(w.FindControl("addbtn")));  // the province's own name
    ASSERT_TRUE(ClickItem(w, "citylist", "石家庄", true));
    // Double-clicking a city adds it; the second double-click does not add it again.
    ASSERT_TRUE(ClickItem(w, "citylist", "石家庄", true));  // a second time: kept once
    ASSERT_TRUE(ClickItem(w, "townlist", "长安"));
    ASSERT_TRUE(ui::testing::Click(w.FindControl("addbtn")));
    EXPECT_EQ(Chosen(w), (Words{"河北", "石家庄", "长安"}));
    ASSERT_TRUE(ui::testing::Click(w.FindControl("createbtn")));
  });
  // Places come back in the order they were added, joined by plain commas with no spaces.
  EXPECT_EQ(result, "河北,石家庄,长安");
}

// Keyboard alone: Tab goes from the province list to the city list to the chosen places, the arrow
// keys pick a province and a city, and Return adds the city.
TEST_F(CitySelDialogTest, PlacesArePickedWithTheKeyboardAlone) {
  const std::string result = Run([](ui::Window& w) {
    QWidget* provinces = ui::testing::WidgetOf(w.FindControl("provlist"));
    QWidget* cities = ui::testing::WidgetOf(w.FindControl("citylist"));
    QWidget* chosen = ui::testing::WidgetOf(w.FindControl("keywordlist"));
    w.Activate();
    provinces->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ui::testing::WaitFor([&] { return QApplication::focusWidget() == provinces; },
                                     std::chrono::seconds(5)));
    // Tab order: the province list, then the city list, then the chosen places.
    std::vector<QWidget*> order;
    // Tabs at most 60 times, noting each of the three widgets the first time it gets focus; that
    // order is the tab order. The cap ends the loop if focus never reaches one of them.
    for (int tabs = 0; tabs < 60 && order.size() < 3; ++tabs) {
      QWidget* focused = QApplication::focusWidget();
      if ((focused == provinces || focused == cities || focused == chosen) &&
          std::find(order.begin(), order.end(), focused) == order.end())
        order.push_back(focused);
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{provinces, cities, chosen}));

    provinces->setFocus(Qt::TabFocusReason);
    // With nothing selected yet, Down picks index 0, which the next assertion checks.
    QTest::keyClick(provinces, Qt::Key_Down);  // the first province
    auto* province_list = w.Find<ui::List>("provlist");
    ASSERT_EQ(province_list->CurSel(), 0);
    // The city list fills only after a province is picked, so the test waits for rows before
    // moving on.
    ASSERT_TRUE(ui::testing::WaitFor([&] { return w.Find<ui::List>("citylist")->ItemCount() > 0; },
                                     std::chrono::seconds(5)));
    for (int tabs = 0; tabs < 60 && QApplication::focusWidget() != cities; ++tabs)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), cities);
    QTest::keyClick(cities, Qt::Key_Down);
    // Down picked the first city, so the first item's text is the city that Return should add.
    const std::string city = list_editing::ItemTexts(*w.Find<ui::List>("citylist")).front();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Chosen(w), Words{city});
    ASSERT_TRUE(ui::testing::Click(w.FindControl("createbtn")));
  });
  EXPECT_FALSE(result.empty());
}

TEST_F(CitySelDialogTest, ClosingOrConfirmingNothingReturnsEmpty) {
  // Three ways to end with nothing: confirming with no place chosen, closing after choosing one,
  // and clearing before confirming.
  const std::function<void(ui::Window&)> cases[] = {
      [](ui::Window& w) { ASSERT_TRUE(ui::testing::Click(w.FindControl("createbtn"))); },
      [](ui::Window& w) {
        ASSERT_TRUE(ClickItem(w, "provlist", "河北", true));
        ASSERT_EQ(Chosen(w), Words{"河北"});
        ASSERT_TRUE(ui::testing::Click(w.FindControl("closebtn")));
      },
      [](ui::Window& w) {
        ASSERT_TRUE(ClickItem(w, "provlist", "河北", true));
        ASSERT_TRUE(ui::testing::Click(w.FindControl("clearbtn")));
        ASSERT_TRUE(ui::testing::Click(w.FindControl("createbtn")));
      },
  };
  for (const auto& act : cases) EXPECT_EQ(Run(act), "");
}

TEST_F(CitySelDialogTest, TypedPlacesOnTheSecondPage) {
  // Put in the keyword table before the window opens, so its combo lists this entry as history.
  db_.execDML("insert into keyword_tbl (key) values ('保定')");
  const std::string result = Run([](ui::Window& w) {
    auto* pages = w.Find<ui::TabLayout>("switch");
    EXPECT_EQ(pages->CurSel(), 0);
    ASSERT_TRUE(ui::testing::Click(w.FindControl("search2btn")));
    EXPECT_EQ(pages->CurSel(), 1);
    auto* combo = w.Find<ui::Combo>("keywordcmb");
    ASSERT_EQ(combo->Count(), 2);  // the history, then the clearing item
    ASSERT_TRUE(combo->SelectItem(0));
    EXPECT_EQ(w.FindControl("keywordedit")->Text(), "保定");
    // The edit already holds 保定 and the typed text starts with a full-width comma. The expected
    // result shows that both kinds of comma split places and that tangshan, differing from
    // Tangshan only in case, is not added twice.
    ASSERT_TRUE(ui::testing::TypeText(w.FindControl("keywordedit"), "，廊坊,Tangshan，tangshan"));
    ASSERT_TRUE(ui::testing::Click(w.FindControl("addmykeybtn")));
    // Going back to the first page keeps the places added on the second.
    ASSERT_TRUE(ui::testing::Click(w.FindControl("search1btn")));
    EXPECT_EQ(pages->CurSel(), 0);
    ASSERT_TRUE(ui::testing::Click(w.FindControl("createbtn")));
  });
  EXPECT_EQ(result, "保定,廊坊,Tangshan");
}

}  // namespace
}  // namespace city_selection

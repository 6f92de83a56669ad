// The search windows opened from the main window, driven through real clicks against freightd:
// the advanced search (keyword list and the three route forms), the customised search editor with
// my search, and the manager whose searches the "定制搜索" menu runs. Each search reaches the
// service with the request the window composed, and the main window shows its summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "main_frame_fixture.h"
#include "places/city_list.h"
#include "store/config_store.h"
#include "support/isolation.h"
#include "text/split.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/list.h"
#include "ui/menu.h"

namespace mainframe_test {
namespace {

using ui::testing::WindowDriver;

// Collects the text of each item in list order; a null list gives an empty vector, so an
// expectation on a window that lacks the list fails on the comparison.
std::vector<std::string> Items(const ui::List* list) {
  std::vector<std::string> texts;
  for (int i = 0; list && i < list->ItemCount(); ++i) texts.push_back(list->Item(i)->Text());
  return texts;
}

// Returns the first item whose text matches exactly, after scrolling it into view so that a real
// click can land on it; a null list or no match gives nullptr, which the callers hand on to the
// click.
ui::Control* ItemNamed(ui::List* list, const std::string& text) {
  for (int i = 0; list && i < list->ItemCount(); ++i) {
    if (list->Item(i)->Text() == text) {
      list->EnsureVisible(i);
      return list->Item(i);
    }
  }
  return nullptr;
}

// A real click (select) or double click (activate) on the list item with this text.
bool ClickItem(ui::Window& w, const char* list, const std::string& text) {
  return ui::testing::Click(ItemNamed(w.Find<ui::List>(list), text));
}
bool DoubleClickItem(ui::Window& w, const char* list, const std::string& text) {
  return ui::testing::DoubleClick(ItemNamed(w.Find<ui::List>(list), text));
}

// A real click on the control found by name in the window.
bool Click(ui::Window& w, const char* name) {
  return ui::testing::Click(w.FindControl(name));
}
// Types the text into the control found by name, as keystrokes rather than by setting the text.
bool Type(ui::Window& w, const char* name, const std::string& text) {
  return ui::testing::TypeText(w.FindControl(name), text);
}
// Chooses a combo item by its text, as the user's choice raises it.
bool Choose(ui::Window& w, const char* combo, const std::string& text) {
  auto* c = w.Find<ui::Combo>(combo);
  for (int i = 0; c && i < c->Count(); ++i) {
    // The first item with this exact text is selected and SelectItem's result returned; a missing
    // combo or a text no item carries gives false.
    if (c->ItemText(i) == text) return c->SelectItem(i);
  }
  return false;
}

// The manager's rows as "position description".
std::vector<std::string> ManagerRows(const ui::List* list) {
  // Each row must be a container with at least two children, position and description; one row of
  // another shape empties the whole result so that the comparison fails instead of showing part of
  // the rows. Children "1" and "在[廊坊]中搜索[北京]+[]" give "1 在[廊坊]中搜索[北京]+[]".
  std::vector<std::string> rows;
  for (int i = 0; list && i < list->ItemCount(); ++i) {
    auto* row = dynamic_cast<ui::Container*>(list->Item(i));
    if (!row || row->Count() < 2) return {};
    rows.push_back(row->ItemAt(0)->Text() + " " + row->ItemAt(1)->Text());
  }
  return rows;
}

int Rows(CppSQLite3DB& db, const std::string& table) {
  // The row count is read as a single scalar; the table name is joined into the statement text, so
  // callers pass fixed names.
  return db.execScalar("select count(*) from " + table);
}

// Main window tests that script each modal window through a driver kept per window class name.
class SearchWindowsTest : public MainFrameTest {
 protected:
  // Runs `drive` on each modal window of this class while it is open; other windows close at once.
  void OnWindow(const std::string& class_name, std::function<void(ui::Window&)> drive) {
    // A later call for the same class replaces its driver, which is how a test scripts the next
    // opening differently (as the keyword test does for its second opening).
    drivers_[class_name] = std::move(drive);
    if (installed_) return;  // the handler may be running: it is installed once
    installed_ = true;
    // Every modal is counted under its class name before its driver runs, so tests can wait on
    // opened_; a class without a driver gets no input and returns its result straight away.
    app_.dialogs().OnModal([this](ui::Window& child) {
      ++opened_[child.ClassName()];
      if (auto it = drivers_.find(child.ClassName()); it != drivers_.end()) it->second(child);
      // Whatever result the window holds once the driver returns becomes the modal's result.
      return child.Result();
    });
  }

  // The main window, logged in, with its city feed announced.
  WindowDriver<main_frame::MainFrame> OpenLoggedIn() {
    EXPECT_EQ(Login(), 0);
    auto w = Open();
    // The search windows start from the watched city, so the test waits until the main window
    // knows at least one city.
    EXPECT_TRUE(app_.WaitFor([&] { return w->CityCount() > 0; }));
    return w;
  }

  // Waits for the reply of search number n and the summary the main window then shows.
  void ExpectSearched(const WindowDriver<main_frame::MainFrame>& w, size_t n,
                      const search_core::SearchRequest& expected, const std::string& summary) {
    // n is the running number of searches in the test, so a second search passes 2; the watcher's
    // calls under 6 must reach exactly that count.
    ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(6).size() == n; })) << summary;
    // Only the parameters of the last search the service received are compared, so each search
    // must be checked before the next is started.
    const service::ServiceOperations& ops = client_->Operations();
    EXPECT_EQ(ops.LastSearchCities(), expected.cities);
    EXPECT_EQ(ops.LastSearchKeyWord1(), expected.key_word1);
    EXPECT_EQ(ops.LastSearchKeyWord2(), expected.key_word2);
    EXPECT_EQ(ops.LastSearchType(), expected.msg_type);
    ASSERT_TRUE(app_.WaitFor([&] { return w.Find("searchpanle")->IsVisible(); }));
    // The summary follows once the main window has handled the window's request to show it.
    EXPECT_TRUE(app_.WaitFor([&] { return w.Find("txtsearchnotify")->ToolTip() == summary; }))
        << w.Find("txtsearchnotify")->ToolTip() << " instead of " << summary;
    // The search results are ready once the list has announced as many rows as the main window
    // counts.
    auto* results = List(w, "Search");
    ASSERT_TRUE(app_.WaitFor([&] { return results->Announced() == w->SearchCount(); }));
  }

  // Drivers keyed by window class name; the modal handler looks each opened window up here.
  std::map<std::string, std::function<void(ui::Window&)>> drivers_;
  // Openings per class name; operator[] gives 0 for a class never opened.
  std::map<std::string, int> opened_;
  // Set by the first OnWindow call so that the modal handler is installed only once.
  bool installed_ = false;
};

TEST_F(SearchWindowsTest, KeywordListSearchFromCategoriesAndTypedKeywords) {
  auto w = OpenLoggedIn();
  // Filled inside the driver and checked after the search, outside the modal run.
  std::vector<std::string> small_goods;
  OnWindow("SearchDialog", [&](ui::Window& d) {
    EXPECT_EQ(Items(d.Find<ui::List>("provlist")).front(), "特殊关键字");
    ASSERT_TRUE(ClickItem(d, "provlist", "特殊关键字"));
    EXPECT_EQ(Items(d.Find<ui::List>("citylist")),
              (std::vector<std::string>{"货物大类", "货物中类", "货物小类", "车辆长度", "车辆类型",
                                        "地方特色关键字"}));
    ASSERT_TRUE(ClickItem(d, "citylist", "货物小类"));
    small_goods = Items(d.Find<ui::List>("townlist"));

    // A keyword double-clicked twice is added once; double-clicked in the list it goes again.
    ASSERT_TRUE(DoubleClickItem(d, "townlist", "萝卜"));
    ASSERT_TRUE(DoubleClickItem(d, "townlist", "萝卜"));
    EXPECT_EQ(Items(d.Find<ui::List>("keywordlist")), std::vector<std::string>{"萝卜"});
    ASSERT_TRUE(DoubleClickItem(d, "keywordlist", "萝卜"));
    // The removal is waited for rather than checked at once, because it follows the double click's
    // own handling.
    EXPECT_TRUE(app_.WaitFor([&] { return Items(d.Find<ui::List>("keywordlist")).empty(); }));

    // The text mixes a full-width and an ASCII comma and repeats 钢材; the window splits at both and
    // drops the repeat, leaving 钢材 and 水泥.
    ASSERT_TRUE(Type(d, "keywordedit", "钢材，水泥,钢材"));
    ASSERT_TRUE(Click(d, "addmykeybtn"));
    EXPECT_EQ(Items(d.Find<ui::List>("keywordlist")), (std::vector<std::string>{"钢材", "水泥"}));
    ASSERT_TRUE(Click(d, "search1btn"));
  });
  ASSERT_TRUE(w.Click("searchbtn"));
  // Keywords of the list are joined with "|" into key_word1 and searched in the watched city 北京
  // with type 0 and no key_word2; the summary then shows no "+[...]" part.
  ASSERT_NO_FATAL_FAILURE(
      ExpectSearched(w, 1, {"北京", "钢材|水泥", "", 0}, "在[北京]中搜索即时信息[钢材|水泥]"));
  // The small goods category holds 40 keywords; positions 0, 18, 19, 30 and 39 pin their order.
  ASSERT_EQ(small_goods.size(), 40u);
  EXPECT_EQ(small_goods[0], "煤炭");
  EXPECT_EQ(small_goods[18], "收割机");
  EXPECT_EQ(small_goods[19], "萝卜");
  EXPECT_EQ(small_goods[30], "梨");
  EXPECT_EQ(small_goods[39], "柿子");
  // One keyword history entry for the typed text.
  auto q = db_.execQuery("select key from keyword_tbl");
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.getStringField(0), "钢材,水泥,钢材");
  // Exactly one history row: the double-clicked keyword added none.
  q.nextRow();
  EXPECT_TRUE(q.eof());

  // The next opening (from the menu item) restores the list of that search.
  std::vector<std::string> restored;
  // This driver clicks nothing, so the window only reports its restored list and closes with its
  // result.
  OnWindow("SearchDialog", [&](ui::Window& d) { restored = Items(d.Find<ui::List>("keywordlist")); });
  ASSERT_TRUE(w.Click("menu1"));
  ASSERT_NE(w->LastOpenedMenu(), nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu1_4"));
  // The count reaches 2 only once the menu item has opened the window a second time.
  ASSERT_TRUE(app_.WaitFor([&] { return opened_["SearchDialog"] == 2; }));
  EXPECT_EQ(restored, (std::vector<std::string>{"钢材", "水泥"}));
}

TEST_F(SearchWindowsTest, EachRouteFormSendsItsRequest) {
  // Every city of 河北, comma-joined, as form 3 sends them when a province is chosen with 全省.
  const std::string hebei = text::Join(places::CCityList().CitiesOf("河北"), ",");
  struct Case {
    const char* form;
    std::function<void(ui::Window&)> fill;
    const char* button;
    search_core::SearchRequest expected;
    std::string summary;
  };
  const Case cases[] = {
      {"from the watched city",
       [this](ui::Window& d) {
         // The destinations come from the city selection window.
         OnWindow("CitySelDialog", [](ui::Window& c) {
           EXPECT_EQ(c.Title(), "高级搜索城市选择");
           ASSERT_TRUE(ClickItem(c, "provlist", "河北"));
           ASSERT_TRUE(DoubleClickItem(c, "citylist", "保定"));
           ASSERT_TRUE(DoubleClickItem(c, "citylist", "廊坊"));
           ASSERT_TRUE(Click(c, "createbtn"));
         });
         ASSERT_TRUE(Click(d, "cityselbtn"));
         // The two cities chosen are written back comma-joined, and in the request they become
         // "保定|廊坊".
         EXPECT_EQ(d.FindControl("key1_1edit")->Text(), "保定,廊坊");
         // Keywords split at the full-width semicolon are joined with "+" into key_word2, while
         // the destinations use "|".
         ASSERT_TRUE(Type(d, "key1_2edit", "钢材；水泥"));
       },
       "search2_1btn",
       {"北京", "保定|廊坊", "钢材+水泥", 0},
       "在[北京]中搜索即时信息[保定|廊坊]+[钢材+水泥]"},
      {"to the watched city",
       [](ui::Window& d) {
         // Form 2 searches in the origin chosen here, 廊坊, with the watched city 北京 as the keyword
         // of the destination.
         ASSERT_TRUE(Choose(d, "key2_1", "河北"));
         ASSERT_TRUE(Choose(d, "key2_2", "廊坊"));
         ASSERT_TRUE(Type(d, "key2_3edit", "钢材，水泥"));
       },
       "search2_2btn",
       {"廊坊", "北京", "钢材|水泥", 0},
       "在[廊坊]中搜索即时信息[北京]+[钢材|水泥]"},
      {"any route over the country",
       [](ui::Window& d) {
         // Choosing 全国 moves the second combo to 全国 too, and the request then carries no cities.
         ASSERT_TRUE(Choose(d, "key3_1", "全国"));
         EXPECT_EQ(d.FindControl("key3_2")->Text(), "全国");
         ASSERT_TRUE(Type(d, "key3_3edit", "上海"));
       },
       "search2_3btn",
       {"", "上海", "", 0},
       "在[全国]-[北京]中搜索即时信息[上海]"},
      {"any route over a province",
       [](ui::Window& d) {
         // A province moves the second combo to 全省; the request then lists every city of 河北, and
         // the summary cuts the list after its first characters, as "石家庄,保...".
         ASSERT_TRUE(Choose(d, "key3_1", "河北"));
         EXPECT_EQ(d.FindControl("key3_2")->Text(), "全省");
         ASSERT_TRUE(Type(d, "key3_4edit", "水泥"));
       },
       "search2_3btn",
       {hebei, "", "水泥", 0},
       "在[石家庄,保...]中搜索即时信息[]+[水泥]"},
  };
  auto w = OpenLoggedIn();
  // Counts the searches so far, so that each case waits for its own reply and not an earlier one.
  size_t searches = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // Re-registered for each case; c stays valid because each iteration waits for its search
    // before the next case.
    OnWindow("SearchDialog", [&](ui::Window& d) {
      // The route option switches the tab layout "switch" to page 1, where the three route forms
      // are.
      ASSERT_TRUE(Click(d, "search2opt"));
      EXPECT_EQ(d.Find<ui::TabLayout>("switch")->CurSel(), 1);
      c.fill(d);
      ASSERT_TRUE(Click(d, c.button));
    });
    ASSERT_TRUE(w.Click("searchbtn"));
    ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(6).size() == searches + 1; }));
    ++searches;
    ASSERT_NO_FATAL_FAILURE(ExpectSearched(w, searches, c.expected, c.summary));
  }
}

TEST_F(SearchWindowsTest, RouteFormsStartAtTheWatchedCityAndRefuseMissingInput) {
  auto w = OpenLoggedIn();
  OnWindow("SearchDialog", [&](ui::Window& d) {
    // 北京 is a province of its own in the province table.
    EXPECT_EQ(d.FindControl("key2_1")->Text(), "北京");
    EXPECT_EQ(d.FindControl("key2_2")->Text(), "北京");
    EXPECT_EQ(d.FindControl("key3_1")->Text(), "北京");
    EXPECT_EQ(d.FindControl("key3_2")->Text(), "北京");
    // The label of form 1 carries its font markup around the watched city.
    EXPECT_EQ(d.FindControl("txtusercity1")->Text(), "{f 微软雅黑 13} 从【北京】出发{/f}");
    ASSERT_TRUE(Click(d, "search2opt"));
    // An empty form 1 is refused with a message; the window stays open for the next attempt.
    ASSERT_TRUE(Click(d, "search2_1btn"));
    EXPECT_TRUE(app_.dialogs().Said("请至少输入一个城市或关键字"));
    ASSERT_TRUE(Click(d, "search1opt"));
    // The keyword list is still empty, so the keyword search is refused too.
    ASSERT_TRUE(Click(d, "search1btn"));
    EXPECT_TRUE(app_.dialogs().Said("请至少添加一个关键字"));
    // Neither refusal closed the window; only the close button does.
    EXPECT_TRUE(d.IsCreated());
    ASSERT_TRUE(Click(d, "closebtn"));
  });
  ASSERT_TRUE(w.Click("searchbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return opened_["SearchDialog"] == 1; }));
  // Refused searches leave no history row and reach no service call.
  EXPECT_EQ(Rows(db_, "History_tbl"), 0);
  EXPECT_TRUE(watcher_.Calls(6).empty());

  // A watched city of the table's first province shows that province, not "全国", in form 3.
  const size_t switches = watcher_.Calls(3).size();
  // The watcher's calls under 3 grow by one once the main window has taken the change, so the
  // window opened next starts from 保定.
  ASSERT_TRUE(client_->CityChange("保定", 0));
  ASSERT_TRUE(app_.WaitFor([&] { return watcher_.Calls(3).size() == switches + 1; }));
  OnWindow("SearchDialog", [&](ui::Window& d) {
    EXPECT_EQ(d.FindControl("key2_1")->Text(), "河北");
    EXPECT_EQ(d.FindControl("key2_2")->Text(), "保定");
    EXPECT_EQ(d.FindControl("key3_1")->Text(), "河北");
    EXPECT_EQ(d.FindControl("key3_2")->Text(), "保定");
    EXPECT_EQ(d.FindControl("txtusercity3")->Text(), "{f 微软雅黑 13} 河北.保定{/f}");
    ASSERT_TRUE(Click(d, "closebtn"));
  });
  ASSERT_TRUE(w.Click("searchbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return opened_["SearchDialog"] == 2; }));
}

TEST_F(SearchWindowsTest, MySearchStoredInTheEditorRunsFromTheMenu) {
  auto w = OpenLoggedIn();
  OnWindow("SearchCustomerDialog", [&](ui::Window& d) {
    // Opened from the ma_customer button the editor is titled 多地区定制 and shows its search button.
    EXPECT_EQ(d.Title(), "多地区定制");
    EXPECT_TRUE(d.FindControl("searchbtn")->IsVisible());
    ASSERT_TRUE(ClickItem(d, "provlist", "河北"));
    DoubleClickItem(d, "provlist", "河北");  // a province is not a city to search
    // Six cities are double-clicked; the sixth is refused with a message, and the list keeps the
    // first five in the order added.
    for (const char* city : {"石家庄", "保定", "张家口", "承德", "唐山", "廊坊"}) {
      ASSERT_TRUE(DoubleClickItem(d, "citylist", city));
    }
    EXPECT_TRUE(app_.dialogs().Said("最多允许搜5个城市的信息"));
    EXPECT_EQ(Items(d.Find<ui::List>("searchcitylist")),
              (std::vector<std::string>{"石家庄", "保定", "张家口", "承德", "唐山"}));
    // A chosen city double-clicked goes (after the click's own handling).
    for (const char* city : {"石家庄", "张家口", "承德"}) {
      // Measured per city because each removal is waited for before the next double click.
      const size_t before = Items(d.Find<ui::List>("searchcitylist")).size();
      ASSERT_TRUE(DoubleClickItem(d, "searchcitylist", city));
      ASSERT_TRUE(
          app_.WaitFor([&] { return Items(d.Find<ui::List>("searchcitylist")).size() == before - 1; }));
    }
    // With three left the limit allows 廊坊 again, and it joins the end of the list.
    ASSERT_TRUE(DoubleClickItem(d, "citylist", "廊坊"));
    EXPECT_EQ(Items(d.Find<ui::List>("searchcitylist")), (std::vector<std::string>{"保定", "唐山", "廊坊"}));

    // Full-width commas split the keywords here too; they later travel as "北京|天津".
    ASSERT_TRUE(Type(d, "key1_1edit", "北京，天津"));
    ASSERT_TRUE(Choose(d, "msgtypecmb", "货源信息"));
    // Saving stores the search and does not send it; the service sees no search until the menu
    // runs it.
    ASSERT_TRUE(Click(d, "savemysearchbtn"));
    EXPECT_TRUE(app_.dialogs().Said("保存成功"));
    ASSERT_TRUE(Click(d, "closebtn"));
  });
  ASSERT_TRUE(w.Click("ma_customer"));
  ASSERT_TRUE(app_.WaitFor([&] { return opened_["SearchCustomerDialog"] == 1; }));
  EXPECT_TRUE(watcher_.Calls(6).empty());

  // The chosen type is kept although the combo speaks of "货源信息".
  ASSERT_TRUE(w.Click("mgrbtn"));
  ASSERT_NE(w->LastOpenedMenu(), nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_mysearch"));
  // The stored cities arrive comma-joined and the type as 1; the summary shows the first two
  // cities and then "...".
  ASSERT_NO_FATAL_FAILURE(ExpectSearched(w, 1, {"保定,唐山,廊坊", "北京|天津", "", 1},
                                         "在[保定,唐山,...]中搜索货源信息[北京|天津]"));
}

TEST_F(SearchWindowsTest, EditorSearchNowSendsAndRecordsTheSearch) {
  auto w = OpenLoggedIn();
  OnWindow("SearchCustomerDialog", [&](ui::Window& d) {
    // Opened from the menu item the editor has another title than from the ma_customer button.
    EXPECT_EQ(d.Title(), "信息定制与搜索");
    // With no city chosen the search is refused first; with a city and no keyword, it is refused
    // for the keyword.
    ASSERT_TRUE(Click(d, "searchbtn"));
    EXPECT_TRUE(app_.dialogs().Said("请选择搜索城市"));
    ASSERT_TRUE(ClickItem(d, "provlist", "河北"));
    ASSERT_TRUE(DoubleClickItem(d, "citylist", "保定"));
    ASSERT_TRUE(Click(d, "searchbtn"));
    EXPECT_TRUE(app_.dialogs().Said("至少要填写一个关键词"));
    // Words of key1_2edit become key_word2, joined with "+"; with key_word1 empty the summary
    // shows "[]+[...]".
    ASSERT_TRUE(Type(d, "key1_2edit", "钢材,水泥"));
    // 车源信息 is sent as type 2, which the history row below also records.
    ASSERT_TRUE(Choose(d, "msgtypecmb", "车源信息"));
    ASSERT_TRUE(Click(d, "searchbtn"));
  });
  ASSERT_TRUE(w.Click("mgrbtn"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_csearch"));
  ASSERT_NO_FATAL_FAILURE(
      ExpectSearched(w, 1, {"保定", "", "钢材+水泥", 2}, "在[保定]中搜索车源信息[]+[钢材+水泥]"));
  // The search from the editor also adds a history row with its type and key2.
  auto q = db_.execQuery("select * from History_tbl");
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.getIntField("type"), 2);
  EXPECT_EQ(q.getStringField("key2"), "钢材+水泥");
}

TEST_F(SearchWindowsTest, ManagerAddsOrdersAndDeletesAndTheMenuRunsWhatIsLeft) {
  auto w = OpenLoggedIn();
  // Each opening of the editor from the manager stores one search over one city.
  std::vector<std::string> to_store = {"保定", "廊坊"};
  // Each opening takes the next city from the front of to_store: 保定 first, then 廊坊.
  OnWindow("SearchCustomerDialog", [&](ui::Window& d) {
    EXPECT_EQ(d.Title(), "信息定制与搜索");
    // Opened from the manager the editor hides its search button and only saves.
    EXPECT_FALSE(d.FindControl("searchbtn")->IsVisible());
    EXPECT_EQ(d.FindControl("savemysearchbtn")->Text(), "保  存");
    const std::string city = to_store.front();
    to_store.erase(to_store.begin());
    ASSERT_TRUE(ClickItem(d, "provlist", "河北"));
    ASSERT_TRUE(DoubleClickItem(d, "citylist", city));
    ASSERT_TRUE(Type(d, "key1_1edit", "北京"));
    ASSERT_TRUE(Choose(d, "msgtypecmb", "车源信息"));
    ASSERT_TRUE(Click(d, "savemysearchbtn"));
  });
  std::vector<std::string> after_add, after_up, after_delete;
  OnWindow("SearchMgrDialog", [&](ui::Window& m) {
    ASSERT_TRUE(Click(m, "addbtn"));
    ASSERT_TRUE(Click(m, "addbtn"));
    auto* list = m.Find<ui::List>("msglist");
    // The newest search is placed first, so 廊坊 stands in position 1 and 保定 in 2.
    after_add = ManagerRows(list);
    // The older search (second row) moves up, then the row it now stands in is deleted.
    ASSERT_TRUE(ui::testing::Click(list->Item(1)));
    ASSERT_TRUE(Click(m, "upbtn"));
    // The selection follows the moved row to the top.
    EXPECT_EQ(list->CurSel(), 0);
    ASSERT_TRUE(Click(m, "upbtn"));  // the first row stays where it is
    EXPECT_EQ(list->CurSel(), 0);
    after_up = ManagerRows(list);
    // Delete removes the selected row, 保定, and the one left is numbered 1 again.
    ASSERT_TRUE(Click(m, "delbtn"));
    after_delete = ManagerRows(list);
    ASSERT_TRUE(Click(m, "closebtn"));
  });
  ASSERT_TRUE(w.Click("mgrbtn"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_mgrsearchkey"));
  ASSERT_TRUE(app_.WaitFor([&] { return opened_["SearchMgrDialog"] == 1; }));
  // The editor opened once for each of the two adds.
  EXPECT_EQ(opened_["SearchCustomerDialog"], 2);
  EXPECT_EQ(after_add, (std::vector<std::string>{"1 在[廊坊]中搜索[北京]+[]", "2 在[保定]中搜索[北京]+[]"}));
  EXPECT_EQ(after_up, (std::vector<std::string>{"1 在[保定]中搜索[北京]+[]", "2 在[廊坊]中搜索[北京]+[]"}));
  EXPECT_EQ(after_delete, (std::vector<std::string>{"1 在[廊坊]中搜索[北京]+[]"}));
  // The table keeps one row, so the moves and the delete reach the store, not only the list.
  ASSERT_EQ(Rows(db_, "CustomSearch_tbl"), 1);

  ASSERT_TRUE(w.Click("oneSearchbtn"));
  ui::Menu* menu = w->LastOpenedMenu();
  ASSERT_NE(menu, nullptr);
  // The menu item text puts the position and a dot before the description.
  EXPECT_EQ(menu->Item(0)->Text(), "1.在[廊坊]中搜索[北京]+[]");
  ASSERT_TRUE(ui::testing::ChooseMenuItem(menu, "menu_csearch_item"));
  // Stored key1 北京 goes as key_word1 with type 2; as key_word2 is empty, the summary has no "+[]"
  // part as the manager row does.
  ASSERT_NO_FATAL_FAILURE(ExpectSearched(w, 1, {"廊坊", "北京", "", 2}, "在[廊坊]中搜索车源信息[北京]"));
}

TEST_F(SearchWindowsTest, ManagerRefusesASixthSearch) {
  // Five stored searches are inserted directly, each under its own city name bound as a parameter.
  for (int i = 0; i < 5; ++i) {
    db_.execDML("insert into CustomSearch_tbl (type,city,key1,key2) values (0,?,'','钢材')",
                {"城市" + std::to_string(i)});
  }
  auto w = OpenLoggedIn();
  size_t rows = 0;
  OnWindow("SearchMgrDialog", [&](ui::Window& m) {
    rows = static_cast<size_t>(m.Find<ui::List>("msglist")->ItemCount());
    // With five rows, add is refused with a message and the editor never opens.
    ASSERT_TRUE(Click(m, "addbtn"));
    ASSERT_TRUE(Click(m, "closebtn"));
  });
  ASSERT_TRUE(w.Click("mgrbtn"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_mgrsearchkey"));
  ASSERT_TRUE(app_.WaitFor([&] { return opened_["SearchMgrDialog"] == 1; }));
  EXPECT_EQ(rows, 5u);
  EXPECT_TRUE(app_.dialogs().Said("最多允许定制5条搜索"));
  EXPECT_EQ(opened_["SearchCustomerDialog"], 0);
}

// Pictures of the search windows with data in them, for a person to look at (<build>/screenshots).
TEST_F(SearchWindowsTest, Screenshots) {
  const std::filesystem::path folder = testsupport::ScreenshotFolder();
  // Two stored searches give the manager rows to show; the second has an empty key2.
  db_.execDML("insert into CustomSearch_tbl (type,city,key1,key2) values (1,'保定,廊坊','北京,天津','钢材')");
  db_.execDML("insert into CustomSearch_tbl (type,city,key1,key2) values (2,'石家庄','上海','')");
  auto w = OpenLoggedIn();
  // Each driver is registered before the command that opens its window.
  OnWindow("SearchDialog", [&](ui::Window& d) {
    ASSERT_TRUE(ClickItem(d, "provlist", "特殊关键字"));
    ASSERT_TRUE(ClickItem(d, "citylist", "货物小类"));
    ASSERT_TRUE(DoubleClickItem(d, "townlist", "萝卜"));
    ASSERT_TRUE(DoubleClickItem(d, "townlist", "煤炭"));
    EXPECT_TRUE(ui::testing::SaveScreenshot(d, folder / "search_dialog_keywords.png"));
    ASSERT_TRUE(Click(d, "search2opt"));
    ASSERT_TRUE(Type(d, "key1_1edit", "保定,廊坊"));
    EXPECT_TRUE(ui::testing::SaveScreenshot(d, folder / "search_dialog_routes.png"));
    ASSERT_TRUE(Click(d, "closebtn"));
  });
  ASSERT_TRUE(w.Click("searchbtn"));
  OnWindow("SearchCustomerDialog", [&](ui::Window& d) {
    ASSERT_TRUE(ClickItem(d, "provlist", "河北"));
    ASSERT_TRUE(DoubleClickItem(d, "citylist", "保定"));
    ASSERT_TRUE(DoubleClickItem(d, "citylist", "廊坊"));
    ASSERT_TRUE(Type(d, "key1_1edit", "北京,天津"));
    EXPECT_TRUE(ui::testing::SaveScreenshot(d, folder / "searchcustomer_dialog.png"));
    ASSERT_TRUE(Click(d, "closebtn"));
  });
  ASSERT_TRUE(w.Click("ma_customer"));
  OnWindow("SearchMgrDialog", [&](ui::Window& m) {
    // A row is selected before the picture so that the selection shows in it.
    ASSERT_TRUE(ui::testing::Click(m.Find<ui::List>("msglist")->Item(0)));
    EXPECT_TRUE(ui::testing::SaveScreenshot(m, folder / "searchmgr_dialog.png"));
    ASSERT_TRUE(Click(m, "closebtn"));
  });
  ASSERT_TRUE(w.Click("mgrbtn"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_mgrsearchkey"));
  ASSERT_TRUE(app_.WaitFor([&] { return opened_["SearchMgrDialog"] == 1; }));
  // Each window opened exactly once, so each picture came from its own opening.
  EXPECT_EQ(opened_["SearchDialog"], 1);
  EXPECT_EQ(opened_["SearchCustomerDialog"], 1);
}

}  // namespace
}  // namespace mainframe_test

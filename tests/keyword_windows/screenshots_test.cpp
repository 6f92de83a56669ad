// Renders the city selection and keyword windows with data, as the user sees them, to PNG files
// under /tmp/vovuzozo-shots/, and checks that every named control is laid out with room inside the
// window (none squeezed to nothing or pushed past the edge).
#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <filesystem>

#include "keywords/featured_keywords.h"
#include "keywords/highlight_keywords.h"
#include "mainwindow/city_selection/city_sel_dialog.h"
#include "mainwindow/keyword_windows/keyword_dialog.h"
#include "mainwindow/keyword_windows/light_keyword_dialog.h"
#include "mainwindow/list_editing/list_items.h"
#include "store/config_store.h"
#include "support/isolation.h"
#include "ui/controls/list.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace keyword_windows {
namespace {

// All screenshots go to the folder given by the test support code. SetUp creates that folder.
std::filesystem::path Shots() {
  return testsupport::ScreenshotFolder();
}

// For each name, the check finds the control and measures its widget in the top-level window's
// coordinates. It requires at least 16×16 pixels and the whole rectangle inside the window. A
// missing control stops the check at that name, because ASSERT returns from this helper.
void ExpectLaidOut(const ui::Window& window, const std::vector<const char*>& names) {
  const QWidget* top = ui::testing::WidgetOf(window);
  for (const char* name : names) {
    const ui::Control* control = window.FindControl(name);
    ASSERT_NE(control, nullptr) << name;
    const QWidget* widget = ui::testing::WidgetOf(control);
    // mapTo turns the widget's origin into top-level coordinates across nested layouts. For
    // example, a widget at (10,5) inside a panel at (100,40) gives (110,45).
    const QRect area(widget->mapTo(top, QPoint(0, 0)), widget->size());
    EXPECT_GE(area.width(), 16) << name;
    EXPECT_GE(area.height(), 16) << name;
    EXPECT_TRUE(top->rect().contains(area)) << name;
  }
}

// Clicks the first item whose text matches exactly. It returns false when no item matches, so
// callers can ASSERT on it.
bool ClickItem(ui::Window& w, const char* list_name, const std::string& text) {
  auto* list = w.Find<ui::List>(list_name);
  const auto texts = list_editing::ItemTexts(*list);
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text) return ui::testing::Click(list->Item(static_cast<int>(i)));
  }
  return false;
}

class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store::OpenConfigStore(db_, app_.DataFolder(), [](auto&, auto&) {}).status,
              store::OpenStatus::Ready);
    // Does nothing when the folder already exists, so repeated runs reuse it.
    std::filesystem::create_directories(Shots());
  }
  void TearDown() override { db_.close(); }
  CppSQLite3DB db_;  // the test's own store, handed to the window
  ui::testing::App app_;
};

TEST_F(Screenshots, CitySelection) {
  auto w = app_.Open<city_selection::CitySelDialog>(db_);
  ASSERT_TRUE(w) << w->LastError();
  // Province, then city and add, then district and add, so the keyword list has two entries when
  // the layout is checked.
  ASSERT_TRUE(ClickItem(w.window(), "provlist", "河北"));
  ASSERT_TRUE(ClickItem(w.window(), "citylist", "石家庄"));
  ASSERT_TRUE(w.Click("addbtn"));
  ASSERT_TRUE(ClickItem(w.window(), "townlist", "长安"));
  ASSERT_TRUE(w.Click("addbtn"));
  ExpectLaidOut(w.window(),
                {"provlist", "citylist", "townlist", "keywordlist", "addbtn", "addallcitybtn",
                 "addalltownbtn", "delbtn", "clearbtn", "createbtn", "closebtn", "search1btn", "search2btn"});
  EXPECT_TRUE(ui::testing::SaveScreenshot(w.window(), Shots() / "citysel_dialog.png"));
  // search2btn brings up the typed-keyword controls, which get their own layout check and
  // screenshot.
  ASSERT_TRUE(w.Click("search2btn"));
  ExpectLaidOut(w.window(), {"keywordedit", "keywordcmb", "addmykeybtn"});
  EXPECT_TRUE(ui::testing::SaveScreenshot(w.window(), Shots() / "citysel_dialog_typed.png"));
}

TEST_F(Screenshots, FeaturedKeywords) {
  for (const char* k : {"冷链运输", "钢材", "大件设备", "Steel"}) keywords::AddFeaturedKeyword(db_, k);
  auto w = app_.Open<KeywordDialog>(db_);
  ASSERT_TRUE(w) << w->LastError();
  // Selects the second row so the screenshot shows a selection.
  ASSERT_TRUE(ui::testing::Click(w.Find<ui::List>("msglist")->Item(1)));
  ExpectLaidOut(w.window(), {"msglist", "keywordedit", "addbtn", "delbtn", "upbtn", "downbtn", "closebtn"});
  EXPECT_TRUE(ui::testing::SaveScreenshot(w.window(), Shots() / "keyword_dialog.png"));
}

TEST_F(Screenshots, HighlightKeywords) {
  ASSERT_TRUE(keywords::SaveHighlightKeywords(db_, {"吨", "高栏", "冷链"}));
  // Opened with a default-constructed window handle rather than a receiver window.
  auto w = app_.Open<LightKeyWordDialog>(db_, ui::WindowHandle());
  ASSERT_TRUE(w) << w->LastError();
  ASSERT_TRUE(ClickItem(w.window(), "provlist", "河北"));
  ExpectLaidOut(w.window(), {"provlist", "citylist", "townlist", "keywordlist", "addbtn", "delbtn",
                             "clearbtn", "savebtn", "closebtn", "search1btn", "search2btn"});
  EXPECT_TRUE(ui::testing::SaveScreenshot(w.window(), Shots() / "lightkeyword_dialog.png"));
}

}  // namespace
}  // namespace keyword_windows

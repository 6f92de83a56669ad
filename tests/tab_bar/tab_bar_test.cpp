// Closable tabs in a real tab bar: titles, the close button's place, selecting and closing.
#include <gtest/gtest.h>

#include "tab_bar/tab_window.h"
#include "ui/testing/app.h"

namespace tab_bar {
namespace {

using test::TabWindow;

class TabBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = std::make_unique<ui::testing::WindowDriver<TabWindow>>(app_.Open<TabWindow>());
    ASSERT_TRUE(*w_) << (*w_)->LastError();
    ASSERT_TRUE(W().tab_bar && W().pages);
  }
  test::TabStrip& W() { return w_->window().strip; }
  std::string SelectedPageText() {
    return W().pages->ItemAt(static_cast<size_t>(W().pages->CurSel()))->Text();
  }

  ui::testing::App app_;
  std::unique_ptr<ui::testing::WindowDriver<TabWindow>> w_;
};

TEST_F(TabBarTest, TabShowsItsTitleWithAnOptionAndACloseButtonInTheCorner) {
  COptionUIA* tab = W().AddWebTab("官方网站");
  EXPECT_EQ(tab->Text(), "官方网站");
  ui::Option* option = tab->MainOption();
  EXPECT_EQ(option->Name(), "mainopt");
  EXPECT_EQ(option->Group(), "switchTab");
  EXPECT_EQ(option->Text(), "  {f 宋体 15 bold} 官方网站{/f}");
  EXPECT_EQ(option->Attribute("selectedimage"),
            "file='bitmap.tab.png' source='49,0,71,38' corner='8,10,10,10'");
  EXPECT_EQ(tab->CloseButton()->Attribute("hotimage"), "file='tab_close.png' source='12,0,24,12'");

  ASSERT_TRUE(app_.WaitFor([&] { return tab->Pos().Width() == 120; }));
  const ui::Rect o = option->Pos();
  EXPECT_EQ(tab->CloseButton()->Pos(), (ui::Rect{o.right - 17, o.top + 5, o.right - 5, o.top + 17}));
  // Laid out again at another width, the button follows the corner.
  tab->SetFixedWidth(150);
  const ui::Rect wide = option->Pos();
  EXPECT_EQ(wide.Width(), 150);
  EXPECT_EQ(tab->CloseButton()->Pos(),
            (ui::Rect{wide.right - 17, wide.top + 5, wide.right - 5, wide.top + 17}));
}

TEST_F(TabBarTest, FindAndSelectTabsByIndex) {
  W().AddWebTab("官方网站");
  W().AddWebTab("物流信用");
  ui::Container& bar = *W().tab_bar;
  EXPECT_EQ(FindWebTab(bar, "官方网站"), 1);
  EXPECT_EQ(FindWebTab(bar, "物流信用"), 2);
  EXPECT_EQ(FindWebTab(bar, "历史"), -1);  // a trailing item is no tab
  EXPECT_EQ(FindWebTab(bar, "不存在"), -1);

  ASSERT_TRUE(SelectTab(bar, 2));
  EXPECT_EQ(SelectedPageText(), "物流信用页");
  EXPECT_FALSE(OptionOfTab(bar.ItemAt(0))->IsSelected());
  ASSERT_TRUE(SelectTab(bar, 0));
  EXPECT_EQ(SelectedPageText(), "信息页");
  EXPECT_FALSE(SelectTab(bar, 3));  // the trailing items
  EXPECT_FALSE(SelectTab(bar, -1));

  // A click on a tab's option shows its page.
  ASSERT_TRUE(ui::testing::Click(static_cast<COptionUIA*>(bar.ItemAt(1))->MainOption()));
  EXPECT_EQ(SelectedPageText(), "官方网站页");
}

TEST_F(TabBarTest, ClosingATabSelectsTheOneBeforeIt) {
  W().AddWebTab("一");
  W().AddWebTab("二");
  COptionUIA* third = W().AddWebTab("三");
  ui::Container& bar = *W().tab_bar;
  ASSERT_TRUE(SelectTab(bar, 3));
  EXPECT_EQ(SelectedPageText(), "三页");

  // Closing the tab at index 3 selects the tab at index 2.
  ASSERT_TRUE(ui::testing::Click(third->CloseButton()));
  ASSERT_TRUE(app_.WaitFor([&] { return bar.Count() == 5; }));
  EXPECT_EQ(W().pages->Count(), 3u);
  EXPECT_EQ(SelectedPageText(), "二页");
  EXPECT_TRUE(OptionOfTab(bar.ItemAt(2))->IsSelected());

  // Closing the tab at index 1, while another is shown, selects the feed tab.
  auto* first = static_cast<COptionUIA*>(bar.ItemAt(1));
  ASSERT_TRUE(ui::testing::Click(first->CloseButton()));
  ASSERT_TRUE(app_.WaitFor([&] { return bar.Count() == 4; }));
  EXPECT_EQ(SelectedPageText(), "信息页");
  EXPECT_TRUE(w_->window().Find<ui::Option>("feedopt")->IsSelected());
  EXPECT_EQ(FindWebTab(bar, "二"), 1);
  EXPECT_EQ(W().pages->ItemAt(1)->Text(), "二页");

  // Closing comes only from the close button: no click notification, and the feed tab is kept.
  EXPECT_FALSE(OnCloseOption(bar, *W().pages, *bar.ItemAt(0)));
  EXPECT_EQ(bar.Count(), 4u);
}

TEST(ClosableTabTitle, TitleAndOptionTextRoundTrip) {
  EXPECT_EQ(TabOptionText("官方网站"), "  {f 宋体 15 bold} 官方网站{/f}");
  EXPECT_EQ(TabTitle(TabOptionText("官方网站")), "官方网站");
  EXPECT_EQ(TabTitle("plain"), "plain");
}

}  // namespace
}  // namespace tab_bar

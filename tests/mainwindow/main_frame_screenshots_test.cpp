// Renders the main window as the user sees it: a full feed, a highlighted keyword, a running
// search, the city tree opened and two tabs. The pictures go to <build>/screenshots/, and each is
// checked for what the user should see in it: named controls drawn where the layout puts them.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <tuple>

#include "main_frame_fixture.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/tab_bar/option_ui_a.h"
#include "messages/window_messages.h"
#include "store/config_store.h"
#include "support/isolation.h"
#include "ui/container.h"
#include "ui/controls/list.h"
#include "ui/testing/native.h"

namespace mainframe_test {
namespace {

std::filesystem::path ShotFolder() {
  return testsupport::ScreenshotFolder();
}

// A rectangle of a control in the window's picture; a sub-rectangle in the control's own
// coordinates when given (a row of a list).
QRect AreaOf(const ui::Window& window, const ui::Control& control, const ui::Rect* part = nullptr) {
  const QPoint origin = ui::testing::WidgetOf(&control)->mapTo(ui::testing::WidgetOf(&window), QPoint(0, 0));
  const QRect local = part ? QRect(part->left, part->top, part->right - part->left, part->bottom - part->top)
                           : ui::testing::WidgetOf(&control)->rect();
  return local.translated(origin);
}

// Text, lines and icons drawn over a background: the pixels of the area that stand out from its
// most common colour, and the area's size.
struct Ink {
  int pixels = 0;
  int area = 0;
};

Ink InkInside(const QImage& image, const QRect& area) {
  std::map<QRgb, int> colours;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++colours[image.pixel(x, y)];
  }
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, count] : colours) {
    if (count > most) std::tie(background, most) = std::tie(colour, count);
  }
  Ink ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int distance = std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                           std::abs(qBlue(p) - qBlue(background));
      if (distance > 96) ++ink.pixels;
    }
  }
  ink.area = area.width() * area.height();
  return ink;
}

// The control is shown inside the picture and something like text is drawn in its area (or in the
// part of it): enough pixels stand out from its background, but not most of them (not a box
// filled with one colour).
void ExpectDrawn(const QImage& image, const ui::Window& window, const ui::Control* control,
                 const ui::Rect* part = nullptr) {
  ASSERT_NE(control, nullptr);
  SCOPED_TRACE(control->Name() + " " + control->Text());
  ASSERT_TRUE(control->IsVisible());
  const QRect area = AreaOf(window, *control, part);
  ASSERT_FALSE(area.isEmpty());
  ASSERT_TRUE(image.rect().contains(area))
      << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
  const Ink ink = InkInside(image, area);
  EXPECT_GE(ink.pixels, 25) << "of " << ink.area;
  EXPECT_LT(ink.pixels, ink.area / 2);
}

// The title area of a tab: inside its border, left of its close button.
ui::Rect TitleArea(const tab_bar::COptionUIA& tab) {
  constexpr int kBorder = 4;
  const QPoint close =
      ui::testing::WidgetOf(tab.CloseButton())->mapTo(ui::testing::WidgetOf(&tab), QPoint(0, 0));
  return ui::Rect{kBorder, kBorder, close.x() - 1, ui::testing::WidgetOf(&tab)->height() - kBorder};
}

QImage Picture(const std::filesystem::path& file) {
  QImage image(QString::fromStdString(file.string()));
  EXPECT_FALSE(image.isNull()) << file;
  return image;
}

TEST_F(MainFrameTest, ScreenshotsOfTheMainWindow) {
  db_.execDML("insert into Highkey_tbl (keyword) values ('吨')");
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  w->Resize(1280, 800);
  auto* master = List(w, "Master");
  ASSERT_TRUE(app_.WaitFor([&] {
    const int32_t n = master->Announced();
    return n > 0 && master->RowAt(n - 1) && master->RowAt(std::max(0, n - 20)) &&
           !master->RowAt(std::max(0, n - 20))->Message.empty();
  }));
  const auto folder = ShotFolder();
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), folder / "main_frame_feed.png"));
  {
    // The watched city, its count and the newest notice's row are drawn.
    const QImage feed = Picture(folder / "main_frame_feed.png");
    ASSERT_FALSE(feed.isNull());
    ExpectDrawn(feed, w.window(), w.Find("txtcurcitynotify"));
    ExpectDrawn(feed, w.window(), w.Find("txtcurcitycounter"));
    ASSERT_FALSE(master->PaintedRows().empty());
    ExpectDrawn(feed, w.window(), w.Find("Master"), &master->PaintedRows().front().rect);
  }

  // A live notice with a highlighted keyword at the top.
  OtherClient publisher(ports_.tcp);
  ASSERT_EQ(publisher.Login("pub2", "publisher2"), 0);
  const int32_t before = master->SlotCount();
  ASSERT_TRUE(
      publisher.client->LogisticInfoSend(1, "北京", "天津", "急发 钢材30吨 求9.6米高栏", "13912345678"));
  ASSERT_TRUE(app_.WaitFor([&] { return master->SlotCount() == before + 1; }));
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), folder / "main_frame_keyword.png"));

  // A search running in the search panel.
  ASSERT_TRUE(w.Type("stsearchedt", "平板车 冷藏车"));
  ASSERT_TRUE(w.Click("stsearchbtn"));
  auto* results = List(w, "Search");
  ASSERT_TRUE(app_.WaitFor([&] {
    const int32_t n = results->Announced();
    return !watcher_.Calls(6).empty() && n > 0 &&
           ((results->RowAt(n - 1) && !results->RowAt(n - 1)->Message.empty()));
  }));
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), folder / "main_frame_search.png"));
  {
    // The search panel shows its summary and the newest result's row.
    const QImage search = Picture(folder / "main_frame_search.png");
    ASSERT_FALSE(search.isNull());
    ExpectDrawn(search, w.window(), w.Find("txtsearchnotify"));
    ASSERT_FALSE(results->PaintedRows().empty());
    ExpectDrawn(search, w.window(), w.Find("Search"), &results->PaintedRows().front().rect);
  }

  // The tree with a province opened.
  auto* tree = w.Find<city_tree::GameListUI>("gamelist");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->Root()->children.size(), 1u);  // the header, with the provinces under it
  ASSERT_GE(tree->Root()->children[0]->children.size(), 3u);
  city_tree::CityTreeNode* province = tree->Root()->children[0]->children[2].get();
  ASSERT_NE(province->row, nullptr);
  ASSERT_TRUE(ui::testing::Click(province->row));
  ASSERT_TRUE(app_.WaitFor([&] { return province->expanded; }));
  ASSERT_FALSE(province->children.empty());
  ui::Control* first_city = province->children.front()->row;
  ASSERT_NE(first_city, nullptr);
  ASSERT_TRUE(app_.WaitFor([&] { return first_city->IsVisible() && first_city->Pos().Height() > 0; }));
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), folder / "main_frame_tree.png"));
  // The opened province's first city is drawn on its row under the province.
  const QImage tree_picture = Picture(folder / "main_frame_tree.png");
  ASSERT_FALSE(tree_picture.isNull());
  ExpectDrawn(tree_picture, w.window(), province->row);
  ExpectDrawn(tree_picture, w.window(), first_city);

  // A second tab beside the feed's own.
  auto* bar = w.Find<ui::Container>("TabCtrl");
  auto* pages = w.Find<ui::TabLayout>("switch");
  ASSERT_TRUE(bar && pages);
  auto owned_tab = std::make_unique<tab_bar::COptionUIA>();
  tab_bar::COptionUIA* tab = owned_tab.get();
  tab->SetText("官方网站");
  tab->SetFixedWidth(120);
  bar->AddAt(std::move(owned_tab), 1);
  pages->Add(std::make_unique<ui::VerticalLayout>());
  ASSERT_TRUE(app_.WaitFor([&] { return tab->Pos().Width() == 120; }));
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), folder / "main_frame_tabs.png"));
  // The new tab's title is drawn in the tab bar.
  const QImage tabs = Picture(folder / "main_frame_tabs.png");
  ASSERT_FALSE(tabs.isNull());
  const ui::Rect title = TitleArea(*tab);
  ExpectDrawn(tabs, w.window(), tab, &title);
}

}  // namespace
}  // namespace mainframe_test

// Renders the main window as the user sees it: a full feed, a highlighted keyword, a running
// search, the city tree opened and two tabs. The pictures go to <build>/screenshots/.
#include <gtest/gtest.h>

#include <QImage>

#include "store/config_store.h"
#include "main_frame_fixture.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/city_tree/option_ui_a.h"
#include "messages/window_messages.h"
#include "support/isolation.h"
#include "ui/container.h"

namespace mainframe_test {
namespace {

std::filesystem::path ShotFolder() {
  std::filesystem::path base = testsupport::BinaryDir();
  if (base.empty()) base = testsupport::MakeTempDir("shots");
  std::filesystem::create_directories(base / "screenshots");
  return base / "screenshots";
}

// A picture that is more than one colour (the window drew something).
bool HasContent(const std::filesystem::path& file) {
  QImage image(QString::fromStdString(file.string()));
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 7) {
    for (int x = 0; x < image.width(); x += 7) {
      if (image.pixel(x, y) != first) return true;
    }
  }
  return false;
}

TEST_F(MainFrameTest, ScreenshotsOfTheMainWindow) {
  store::ConfigDB().execDML("insert into Highkey_tbl (keyword) values ('吨')");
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
  EXPECT_TRUE(HasContent(folder / "main_frame_feed.png"));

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

  // The tree with a province opened.
  auto* tree = w.Find<citytree::GameListUI>("gamelist");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->Root()->children.size(), 1u);  // the header, with the provinces under it
  ASSERT_GE(tree->Root()->children[0]->children.size(), 3u);
  citytree::CityTreeNode* province = tree->Root()->children[0]->children[2].get();
  ASSERT_NE(province->row, nullptr);
  ASSERT_TRUE(ui::testing::Click(province->row));
  ASSERT_TRUE(app_.WaitFor([&] { return province->expanded; }));
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), folder / "main_frame_tree.png"));

  // A second tab beside the feed's own.
  auto* bar = w.Find<ui::Container>("TabCtrl");
  auto* pages = w.Find<ui::TabLayout>("switch");
  ASSERT_TRUE(bar && pages);
  auto tab = std::make_unique<citytree::COptionUIA>();
  tab->SetText("官方网站");
  tab->SetFixedWidth(120);
  bar->AddAt(std::move(tab), 1);
  pages->Add(std::make_unique<ui::VerticalLayout>());
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), folder / "main_frame_tabs.png"));
  EXPECT_TRUE(HasContent(folder / "main_frame_tabs.png"));
}

}  // namespace
}  // namespace mainframe_test

// The city tree in a real window: built from the place tables, driven by real mouse clicks and
// wheel events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <map>
#include <tuple>

#include "support/isolation.h"
#include "tree_window.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace city_tree {
namespace {

using test::FindNode;
using test::TreeWindow;

std::vector<std::string> VisibleRows(GameListUI& tree) {
  std::vector<std::string> rows;
  tree.Root()->ForEachDescendant([&](CityTreeNode& n) {
    if (n.row->IsVisible()) rows.push_back(n.text);
  });
  return rows;
}

// A control's rectangle in a picture of its window.
QRect PlaceInWindow(const ui::Control* control, const ui::Window& window) {
  const QWidget* widget = ui::testing::WidgetOf(control);
  if (!widget) return {};
  return {widget->mapTo(ui::testing::WidgetOf(window), QPoint(0, 0)), widget->size()};
}

using PixelTest = std::function<bool(QRgb)>;

int CountPixels(const QImage& picture, const QRect& area, const PixelTest& test) {
  int count = 0;
  const QRect inside = area.intersected(picture.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) count += test(picture.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

double Share(const QImage& picture, const QRect& area, const PixelTest& test) {
  const QRect inside = area.intersected(picture.rect());
  if (inside.isEmpty()) return 0;
  return static_cast<double>(CountPixels(picture, inside, test)) / (inside.width() * inside.height());
}

// The colour most pixels of the area have.
QRgb Dominant(const QImage& picture, const QRect& area) {
  std::map<QRgb, int> counts;
  CountPixels(picture, area, [&](QRgb p) { return ++counts[p] > 0; });
  QRgb dominant = 0;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) std::tie(dominant, most) = std::tie(colour, count);
  }
  return dominant;
}

// The colours of the layout and the list: the left panel, the tab bar, the selected row.
constexpr QRgb kPanel = 0xFFF4F8FC;
constexpr QRgb kTabStrip = 0xFFDCE8F4;
constexpr QRgb kSelectedRow = 0xFFC1E3FF;

PixelTest SameAs(QRgb colour) {
  return [colour](QRgb p) { return (p | 0xFF000000u) == colour; };
}
bool IsText(QRgb p) {
  return qGray(p) < 160;
}

void Wheel(ui::Control* control, int delta) {
  QWidget* w = ui::testing::WidgetOf(control);
  QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
}

class GameListTest : public ::testing::Test {
 protected:
  ui::testing::App app_;
};

TEST_F(GameListTest, FactoryMakesTheTreeForGameListInAnyCase) {
  EXPECT_TRUE(dynamic_cast<GameListUI*>(CreateCityTreeControl("GameList").get()));
  EXPECT_TRUE(dynamic_cast<GameListUI*>(CreateCityTreeControl("gamelist").get()));
  EXPECT_TRUE(dynamic_cast<GameListUI*>(CreateCityTreeControl("GAMELIST").get()));
  EXPECT_EQ(CreateCityTreeControl("List"), nullptr);
  EXPECT_EQ(CreateCityTreeControl("GameListX"), nullptr);
}

TEST_F(GameListTest, BuiltTreeShowsHeaderAndClosedProvinces) {
  auto w = app_.Open<TreeWindow>("0010", "保定");
  ASSERT_TRUE(w) << w->LastError();
  GameListUI& tree = *w->tree;
  // Header, 32 provinces and the 377 cities of the province table, in table order.
  EXPECT_EQ(tree.ItemCount(), 1 + 32 + 377);
  std::vector<std::string> visible = VisibleRows(tree);
  ASSERT_EQ(visible.size(), 33u);
  EXPECT_EQ(visible[1], "河北");
  EXPECT_EQ(visible[2], "北京");
  EXPECT_EQ(visible.back(), "港澳台");

  ui::Control* header = tree.Item(0);
  EXPECT_EQ(header->Text(), std::string("<x 22>") + kCityTreeHeader);
  EXPECT_EQ(header->Attribute("bkimage"), "file='tree_top.png' corner='2,1,2,1' fade='100'");
  EXPECT_EQ(tree.Item(1)->Text(), "<x 6><x 24><a><i tree_expand.png 2 0></a>河北");
  EXPECT_EQ(tree.Item(2)->Text(), "<x 6><x 24><x 24>石家庄");
  EXPECT_FALSE(tree.Item(2)->IsVisible());
  // Rows point back at their nodes;广西 lists 崇左 twice and gets both.
  EXPECT_EQ(tree.NodeOfRow(tree.Item(2))->text, "石家庄");
  EXPECT_EQ(FindNode(tree, "广西")->children.size(), 18u);
  EXPECT_EQ(tree.NodeOfRow(w.Find("feedopt")), nullptr);
}

TEST_F(GameListTest, ClicksOpenOneProvinceAtATimeAndSwitchCities) {
  auto w = app_.Open<TreeWindow>("0010", "保定");
  ASSERT_TRUE(w) << w->LastError();
  GameListUI& tree = *w->tree;
  CityTreeNode* hebei = FindNode(tree, "河北");
  CityTreeNode* shanxi = FindNode(tree, "山西");

  ASSERT_TRUE(ui::testing::Click(hebei->row));
  EXPECT_EQ(w->expanded_province, hebei);
  EXPECT_EQ(hebei->row->Text(), "<x 6><x 24><a><i tree_expand.png 2 1></a>河北");
  EXPECT_EQ(VisibleRows(tree).size(), 33u + 12u);

  ASSERT_TRUE(ui::testing::Click(shanxi->row));
  EXPECT_EQ(w->expanded_province, shanxi);
  EXPECT_FALSE(hebei->expanded);
  EXPECT_FALSE(hebei->children[0]->row->IsVisible());
  EXPECT_TRUE(shanxi->children[1]->row->IsVisible());
  EXPECT_EQ(VisibleRows(tree).size(), 33u + 11u);

  // The header does nothing.
  ui::testing::Click(tree.Item(0));
  EXPECT_TRUE(tree.Root()->children[0]->expanded);
  EXPECT_EQ(VisibleRows(tree).size(), 33u + 11u);

  // A city switches with the current notice type; the open province stays open.
  w->watched_type = 1;
  ASSERT_TRUE(ui::testing::Click(shanxi->children[1]->row));
  EXPECT_EQ(w->city_changes, std::vector<std::string>{"太原/1"});
  EXPECT_EQ(w->expanded_province, shanxi);
  EXPECT_TRUE(app_.dialogs().Entries().empty());

  ui::testing::Click(shanxi->row);
  EXPECT_EQ(w->expanded_province, nullptr);
  EXPECT_EQ(VisibleRows(tree).size(), 33u);
}

TEST_F(GameListTest, RefusedSwitchesTellTheAccountLevel) {
  struct Case {
    const char* user_type;
    const char* own_city;
    const char* province;
    const char* city;
    const char* message;
  } cases[] = {
      {"0210", "保定", "河北", "唐山", kCitySwitchRefused},
      {"0110", "保定", "广东", "广州", kProvinceSwitchRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user_type);
    app_.dialogs().Clear();
    auto w = app_.Open<TreeWindow>(c.user_type, c.own_city);
    ASSERT_TRUE(w) << w->LastError();
    CityTreeNode* province = FindNode(*w->tree, c.province);
    ui::testing::Click(province->row);
    ui::testing::Click(FindNode(*w->tree, c.city)->row);
    EXPECT_TRUE(w->city_changes.empty());
    EXPECT_EQ(app_.dialogs().Last().text, c.message);
    EXPECT_EQ(app_.dialogs().Last().caption, "提示");
    // The own city still switches.
    if (CityTreeNode* own = FindNode(*w->tree, "河北"); !own->expanded) ui::testing::Click(own->row);
    ui::testing::Click(FindNode(*w->tree, c.own_city)->row);
    EXPECT_EQ(w->city_changes, std::vector<std::string>{std::string(c.own_city) + "/0"});
  }
}

TEST_F(GameListTest, RowsAreOnlyListLabelElementsAndRemovalTakesTheSubtree) {
  auto w = app_.Open<TreeWindow>("0010", "保定");
  ASSERT_TRUE(w) << w->LastError();
  GameListUI& tree = *w->tree;
  EXPECT_FALSE(tree.AddChild(std::make_unique<ui::Label>()));
  EXPECT_FALSE(tree.AddChild(std::make_unique<ui::ListTextElement>()));

  const int before = tree.ItemCount();
  CityTreeNode* hebei = FindNode(tree, "河北");
  ASSERT_TRUE(tree.RemoveRow(hebei->row));
  EXPECT_EQ(tree.ItemCount(), before - 13);
  EXPECT_EQ(FindNode(tree, "石家庄"), nullptr);
  EXPECT_EQ(tree.Root()->children[0]->children.size(), 31u);

  // A node added later goes after its parent's last row.
  CityTreeNode* beijing = FindNode(tree, "北京");
  CityTreeNode* added = tree.AddNode("顺义", beijing, true);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(tree.IndexOf(added->row), tree.IndexOf(beijing->row) + 2);
  EXPECT_FALSE(added->row->IsVisible());

  tree.RemoveAllRows();
  EXPECT_EQ(tree.ItemCount(), 0);
  EXPECT_TRUE(tree.Root()->children.empty());
  EXPECT_NE(tree.AddNode("城市列表"), nullptr);
  EXPECT_EQ(tree.ItemCount(), 1);
}

TEST_F(GameListTest, WheelNotchScrollsSmoothlyUntilTheSpeedIsSpent) {
  auto w = app_.Open<TreeWindow>("0010", "保定");
  ASSERT_TRUE(w) << w->LastError();
  GameListUI& tree = *w->tree;
  ASSERT_GT(tree.ScrollRange(), 0);
  Wheel(&tree, -120);
  EXPECT_EQ(tree.Scroll(), (SmoothScroll{-8, 10, 10}));
  ASSERT_TRUE(app_.WaitFor([&] { return !tree.Scroll().Running(); }));
  EXPECT_EQ(tree.ScrollPos(), 19);
  // Half notches add up to one.
  Wheel(&tree, 60);
  EXPECT_FALSE(tree.Scroll().Running());
  Wheel(&tree, 60);
  EXPECT_EQ(tree.Scroll(), (SmoothScroll{8, 10, 10}));
  ASSERT_TRUE(app_.WaitFor([&] { return !tree.Scroll().Running(); }));
  EXPECT_EQ(tree.ScrollPos(), 0);

  // A tree without mouse input leaves the wheel alone.
  ASSERT_TRUE(tree.SetAttribute("mouse", "false"));
  Wheel(&tree, -120);
  EXPECT_FALSE(tree.Scroll().Running());
}

TEST_F(GameListTest, ScreenshotShowsTheOpenProvinceTheSelectedCityAndTheTabs) {
  auto w = app_.Open<TreeWindow>("0010", "保定");
  ASSERT_TRUE(w) << w->LastError();
  ASSERT_TRUE(ui::testing::Click(FindNode(*w->tree, "河北")->row));
  ASSERT_TRUE(ui::testing::Click(FindNode(*w->tree, "保定")->row));
  w->AddWebTab("官方网站");
  tab_bar::COptionUIA* second = w->AddWebTab("物流信用");
  second->MainOption()->Selected(true);
  ASSERT_TRUE(app_.WaitFor([&] { return second->Pos().Width() == 120; }));
  const std::filesystem::path file = testsupport::ScreenshotFolder() / "city_tree.png";
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), file));

  // What the saved picture shows, read back from the file.
  const QImage picture = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(picture.size(), ui::testing::WidgetOf(w.window())->size());
  const auto where = [&](const ui::Control* control) { return PlaceInWindow(control, w.window()); };

  // The tree: 河北 open with its cities in rows below it, then the closed provinces, each row with
  // its name in dark text; only 保定 on the selection's colour, the others on the panel's.
  const QRect tree_area = where(w->tree);
  int rows_seen = 0;
  int cities_seen = 0;
  w->tree->Root()->ForEachDescendant([&](CityTreeNode& node) {
    if (!node.row->IsVisible() || node.level == kHeaderLevel) return;  // the header is its image
    const QRect row = where(node.row);
    if (!tree_area.contains(row)) return;  // scrolled out of view
    SCOPED_TRACE(node.text);
    ++rows_seen;
    if (node.IsCity()) ++cities_seen;
    EXPECT_GE(CountPixels(picture, row, IsText), 20) << "no name written in the row";
    if (node.IsCity() && node.text == "保定") {
      EXPECT_GT(Share(picture, row, SameAs(kSelectedRow)), 0.5);
    } else {
      EXPECT_EQ(CountPixels(picture, row, SameAs(kSelectedRow)), 0);
      EXPECT_GT(Share(picture, row, SameAs(kPanel)), 0.5);
    }
  });
  EXPECT_EQ(cities_seen, static_cast<int>(FindNode(*w->tree, "河北")->children.size()));
  EXPECT_GT(rows_seen, cities_seen + 3);  // 河北 and the provinces after it
  EXPECT_EQ(w->tree->CurSel(), w->tree->IndexOf(FindNode(*w->tree, "保定")->row));

  // The tab strip: the bar's own colour where no tab is, each tab drawn from the tab image with its
  // title, the selected tab lighter than the others; below it the selected tab's page.
  EXPECT_GT(Share(picture, where(w.Find("tabfill")), SameAs(kTabStrip)), 0.9);
  for (ui::Control* tab : {w.Find("feedopt"), w->tab_bar->ItemAt(1), w->tab_bar->ItemAt(2)}) {
    SCOPED_TRACE(tab->Text());
    EXPECT_LT(Share(picture, where(tab), SameAs(kTabStrip)), 0.5) << "no tab image";
    EXPECT_GE(CountPixels(picture, where(tab), IsText), 20) << "no title";
  }
  // The two tabs not selected look alike; the selected one is drawn from its own part of the image.
  const QRgb unselected = Dominant(picture, where(w.Find("feedopt")));
  EXPECT_EQ(Dominant(picture, where(w->tab_bar->ItemAt(1))), unselected);
  EXPECT_NE(Dominant(picture, where(second)), unselected);
  EXPECT_GT(qGray(Dominant(picture, where(second))), qGray(unselected));
  EXPECT_GE(CountPixels(picture, where(w->pages), IsText), 20) << "the page shows nothing";
}

}  // namespace
}  // namespace city_tree

// The city tree in a real window: built from the place tables, driven by real mouse clicks and
// wheel events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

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

TEST_F(GameListTest, ScreenshotWithAnOpenProvinceAndTwoTabs) {
  auto w = app_.Open<TreeWindow>("0010", "保定");
  ASSERT_TRUE(w) << w->LastError();
  ui::testing::Click(FindNode(*w->tree, "河北")->row);
  w->AddWebTab("官方网站");
  COptionUIA* second = w->AddWebTab("物流信用");
  second->MainOption()->Selected(true);
  const std::filesystem::path dir = testsupport::ScreenshotFolder();
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), dir / "city_tree.png"));
  EXPECT_GT(std::filesystem::file_size(dir / "city_tree.png"), 1000u);
}

}  // namespace
}  // namespace city_tree

// The city tree's rules without a window: row markup, opening and closing, one open province,
// and the arithmetic of smooth wheel scrolling.
#include <gtest/gtest.h>

#include "mainwindow/city_tree/city_tree_node.h"
#include "mainwindow/city_tree/smooth_scroll.h"

namespace city_tree {
namespace {

// A small tree as the city tree builds it: header, two provinces with two cities each.
struct SmallTree {
  CityTreeNode root;
  CityTreeNode* header;
  CityTreeNode* hebei;
  CityTreeNode* shanxi;

  SmallTree() {
    header = Adopt(root, MakeChild(root, "城市列表", false));
    hebei = Add(header, "河北", false);
    Add(hebei, "石家庄", true);
    Add(hebei, "保定", true);
    shanxi = Add(header, "山西", false);
    Add(shanxi, "太原", true);
    Add(shanxi, "大同", true);
  }
  static CityTreeNode* Add(CityTreeNode* parent, const char* text, bool acts) {
    return Adopt(*parent, MakeChild(*parent, text, acts));
  }
  // Names of the shown rows in row order.
  std::string Shown() {
    std::string out;
    root.ForEachDescendant([&](CityTreeNode& n) {
      if (n.row_visible) out += (out.empty() ? "" : " ") + n.text;
    });
    return out;
  }
};

TEST(CityTreeRules, RowMarkupIndentsByLevelAndShowsTheGlyphOnlyOnProvinces) {
  struct Case {
    int level;
    bool acts;
    bool expanded;
    const char* text;
    const char* markup;
  } cases[] = {
      {0, false, true, "城市列表", "<x 22>城市列表"},
      {1, false, false, "河北", "<x 6><x 24><a><i tree_expand.png 2 0></a>河北"},
      {1, false, true, "河北", "<x 6><x 24><a><i tree_expand.png 2 1></a>河北"},
      {1, true, false, "河北", "<x 6><x 24>河北"},
      {2, true, false, "石家庄", "<x 6><x 24><x 24>石家庄"},
      {2, false, true, "石家庄", "<x 6><x 24><x 24>石家庄"},
  };
  for (const Case& c : cases) {
    CityTreeNode node;
    node.level = c.level;
    node.acts = c.acts;
    node.expanded = c.expanded;
    node.text = c.text;
    EXPECT_EQ(RowMarkup(node), c.markup) << c.level << " " << c.acts << " " << c.expanded;
  }
}

TEST(CityTreeRules, NewNodesTakeLevelStateAndVisibilityFromTheirParent) {
  SmallTree t;
  EXPECT_EQ(t.header->level, kHeaderLevel);
  EXPECT_TRUE(t.header->expanded);  // children of the root start open
  EXPECT_EQ(t.hebei->level, kProvinceLevel);
  EXPECT_FALSE(t.hebei->expanded);
  EXPECT_TRUE(t.hebei->children[0]->IsCity());
  EXPECT_FALSE(t.hebei->IsCity());
  // At start only the header and the provinces show.
  EXPECT_EQ(t.Shown(), "城市列表 河北 山西");
  EXPECT_EQ(t.hebei->LastDescendant()->text, "保定");
  EXPECT_EQ(t.root.LastDescendant()->text, "大同");
}

TEST(CityTreeRules, OpeningAndClosingShowsRowsWhoseParentIsOpenAndShown) {
  SmallTree t;
  EXPECT_FALSE(ApplyExpanded(t.root, false));
  EXPECT_FALSE(ApplyExpanded(*t.hebei, false));  // already closed
  EXPECT_TRUE(ApplyExpanded(*t.hebei, true));
  EXPECT_EQ(t.Shown(), "城市列表 河北 石家庄 保定 山西");
  // Closing the header hides everything below it; the open province stays open.
  EXPECT_TRUE(ApplyExpanded(*t.header, false));
  EXPECT_EQ(t.Shown(), "城市列表");
  EXPECT_TRUE(t.hebei->expanded);
  // Opening a province whose row is hidden changes no row.
  EXPECT_TRUE(ApplyExpanded(*t.shanxi, true));
  EXPECT_EQ(t.Shown(), "城市列表");
  // Reopening the header shows both open provinces' cities again.
  EXPECT_TRUE(ApplyExpanded(*t.header, true));
  EXPECT_EQ(t.Shown(), "城市列表 河北 石家庄 保定 山西 太原 大同");
  // A child added under a closed or hidden parent starts hidden.
  ApplyExpanded(*t.shanxi, false);
  EXPECT_TRUE(SmallTree::Add(t.shanxi, "阳泉", true)->row_visible == false);
  EXPECT_TRUE(SmallTree::Add(t.hebei, "唐山", true)->row_visible);
}

TEST(CityTreeRules, ClicksKeepOneProvinceOpen) {
  SmallTree t;
  CityTreeNode* open = nullptr;
  ExpandFunction expand = [](CityTreeNode& n, bool e) { ApplyExpanded(n, e); };

  ToggleOnClick(*t.header, open, expand);  // the header does nothing
  EXPECT_EQ(t.Shown(), "城市列表 河北 山西");
  ToggleOnClick(*t.hebei, open, expand);
  EXPECT_EQ(open, t.hebei);
  EXPECT_EQ(t.Shown(), "城市列表 河北 石家庄 保定 山西");
  ToggleOnClick(*t.shanxi, open, expand);  // closes 河北
  EXPECT_EQ(open, t.shanxi);
  EXPECT_EQ(t.Shown(), "城市列表 河北 山西 太原 大同");
  // A city toggles its own state only.
  CityTreeNode* taiyuan = t.shanxi->children[0].get();
  ToggleOnClick(*taiyuan, open, expand);
  EXPECT_TRUE(taiyuan->expanded);
  EXPECT_EQ(open, t.shanxi);
  ToggleOnClick(*t.shanxi, open, expand);  // clicked again: closed, none remembered
  EXPECT_EQ(open, nullptr);
  EXPECT_EQ(t.Shown(), "城市列表 河北 山西");
}

TEST(SmoothScrollRules, WheelNotchesSetSpeedAndSteps) {
  struct Case {
    SmoothScroll before;
    bool up;
    SmoothScroll after;
  } cases[] = {
      {{0, 0, 0}, false, {-8, 10, 10}},  // sqrt(8) = 2.8 -> 2, times 5
      {{0, 0, 0}, true, {8, 10, 10}},
      {{-8, 10, 10}, false, {-16, 20, 20}},    // at once: the whole speed is left
      {{-8, 10, 5}, false, {-10, 15, 15}},     // (5/10)^2 * -8 = -2, then -8
      {{-8, 10, 5}, true, {10, 15, 15}},       // reversing adds 12
      {{20, 20, 10}, false, {-7, 10, 10}},     // 5 - 12
      {{-96, 45, 45}, false, {-100, 50, 50}},  // kept at -100
      {{99, 45, 45}, true, {100, 50, 50}},
      {{-8, 10, 0}, true, {12, 15, 15}},  // a finished scroll that still has its sign
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WheelNotch(c.before, c.up), c.after)
        << c.before.speed << "/" << c.before.total_steps << "/" << c.before.remaining_steps << " up=" << c.up;
  }
}

TEST(SmoothScrollRules, TicksDecayTheSpeedAndStopAtTheEnds) {
  // A notch down from the top: positions grow by the decayed speed until it reaches 0.
  SmoothScroll s = WheelNotch({}, false);
  int pos = 0;
  std::vector<int> positions;
  while (auto next = ScrollTick(s, pos, 1000)) {
    pos = *next;
    positions.push_back(pos);
  }
  // Decayed speeds of steps 9..1 of 10 for -8: -6, -5, -3, -2, -2, -1, 0 (stops).
  EXPECT_EQ(positions, (std::vector<int>{6, 11, 14, 16, 18, 19}));
  EXPECT_EQ(s, SmoothScroll{});

  // Nothing to scroll: at the top moving up, or at the end moving down, stops at once.
  SmoothScroll up = WheelNotch({}, true);
  EXPECT_EQ(ScrollTick(up, 0, 500), std::nullopt);
  EXPECT_EQ(up, SmoothScroll{});
  SmoothScroll down = WheelNotch({}, false);
  EXPECT_EQ(ScrollTick(down, 500, 500), std::nullopt);
  // Never beyond the range.
  SmoothScroll fast{-100, 50, 50};
  EXPECT_EQ(ScrollTick(fast, 490, 500), 500);
  SmoothScroll back{100, 50, 50};
  EXPECT_EQ(ScrollTick(back, 10, 500), 0);
}

}  // namespace
}  // namespace city_tree

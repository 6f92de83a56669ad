/*
 * Tests KeywordListEditor inside a small host window. SetUp writes kLayout into the skin folder as
 * list_editor_test.xml. EditorWindow builds the editor over itself with the store and the given
 * EditorRules, calls Init with every province on windowinit, and passes every notification to
 * Handle. The tests cover the following, all through clicks and typing on the named controls:
 * browsing province, then city, then district; adding the most specific selection once; removing
 * and clearing; matching duplicates without regard to ASCII case; splitting typed keywords and
 * recording them as one history entry in keyword_tbl and the combo; and the limit set in
 * rules.limit.
 */
#include "mainwindow/list_editing/keyword_list_editor.h"

#include <gtest/gtest.h>

#include <fstream>

#include "mainwindow/list_editing/list_items.h"
#include "places/city_list.h"
#include "store/config_store.h"
#include "ui/controls/combo.h"
#include "ui/controls/list.h"
#include "ui/skin_folder.h"
#include "ui/testing/app.h"

namespace list_editing {
namespace {

using Words = std::vector<std::string>;

// The control names here are the ones the tests look up, type into and click, so they must match.
constexpr char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="640,420">
  <Font id="0" name="宋体" size="12" default="true"/>
  <VerticalLayout inset="4,4,4,4" childpadding="4">
    <HorizontalLayout childpadding="4">
      <List name="provlist" width="120"/>
      <List name="citylist" width="120"/>
      <List name="townlist" width="120"/>
      <List name="keywordlist"/>
    </HorizontalLayout>
    <HorizontalLayout height="28" childpadding="4">
      <Button name="addbtn" text="添加" width="50"/>
      <Button name="addallcitybtn" text="全部城市" width="70"/>
      <Button name="addalltownbtn" text="全部区县" width="70"/>
      <Button name="delbtn" text="删除" width="50"/>
      <Button name="clearbtn" text="清空" width="50"/>
      <Edit name="keywordedit" width="140"/>
      <Combo name="keywordcmb" width="30"/>
      <Button name="addmykeybtn" text="加入" width="50"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

class EditorWindow : public ui::Window {
 public:
  // editor_ is built from *this in the constructor, before the window receives any notification.
  EditorWindow(CppSQLite3DB& db, EditorRules rules) : editor_(*this, db, {}, std::move(rules)) {}
  std::string ClassName() const override { return "EditorWindow"; }
  std::string LayoutFile() const override { return "list_editor_test.xml"; }
  void Notify(const ui::Notification& n) override {
    // Init runs before Handle within the same call, so the province list is filled when windowinit
    // is handled.
    if (n.type == "windowinit") editor_.Init(places::CCityList().AllProvinces());
    editor_.Handle(n);
  }
  KeywordListEditor& editor() { return editor_; }

 private:
  KeywordListEditor editor_;
};

class KeywordListEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store::OpenConfigStore(db_, app_.DataFolder(), [](auto&, auto&) {}).status,
              store::OpenStatus::Ready);
    std::ofstream(ui::CurrentSkinFolder() / "list_editor_test.xml") << kLayout;
  }
  void TearDown() override { db_.close(); }

  ui::testing::WindowDriver<EditorWindow> Open(EditorRules rules = {}) {
    auto w = app_.Open<EditorWindow>(db_, std::move(rules));
    EXPECT_TRUE(w) << w->LastError();
    return w;
  }
  static ui::List& ListOf(const ui::testing::WindowDriver<EditorWindow>& w, const char* name) {
    return *w.Find<ui::List>(name);
  }
  // Clicks the item with the text (scrolled into view first).
  static bool ClickItem(ui::List& list, const std::string& text, bool twice = false) {
    const Words texts = ItemTexts(list);
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] != text) continue;
      list.EnsureVisible(static_cast<int>(i));
      ui::Control* item = list.Item(static_cast<int>(i));
      return twice ? ui::testing::DoubleClick(item) : ui::testing::Click(item);
    }
    return false;
  }
  static Words Chosen(const ui::testing::WindowDriver<EditorWindow>& w) {
    return ItemTexts(ListOf(w, "keywordlist"));
  }

  CppSQLite3DB db_;  // the test's own store, handed to the window
  ui::testing::App app_;
};

TEST_F(KeywordListEditorTest, BrowsesProvincesCitiesAndDistricts) {
  auto w = Open();
  const places::CCityList places;
  EXPECT_EQ(ItemTexts(ListOf(w, "provlist")), places.AllProvinces());

  ASSERT_TRUE(ClickItem(ListOf(w, "provlist"), "河北"));
  EXPECT_EQ(ItemTexts(ListOf(w, "citylist")), places.CitiesOf("河北"));
  ASSERT_TRUE(ClickItem(ListOf(w, "citylist"), "石家庄"));
  EXPECT_EQ(ItemTexts(ListOf(w, "townlist")), places.DistrictsOf("石家庄"));
  ASSERT_FALSE(ItemTexts(ListOf(w, "townlist")).empty());

  // Another province empties the districts of the old one's city.
  ASSERT_TRUE(ClickItem(ListOf(w, "provlist"), "山西"));
  EXPECT_EQ(ItemTexts(ListOf(w, "citylist")), places.CitiesOf("山西"));
  EXPECT_TRUE(ItemTexts(ListOf(w, "townlist")).empty());
}

TEST_F(KeywordListEditorTest, AddsTheMostSpecificSelectionOnceAndRemoves) {
  auto w = Open();
  ASSERT_TRUE(w.Click("addbtn"));  // nothing selected: nothing added
  EXPECT_TRUE(Chosen(w).empty());

  ASSERT_TRUE(ClickItem(ListOf(w, "provlist"), "河北"));
  // With only a province selected, addbtn adds the province.
  ASSERT_TRUE(w.Click("addbtn"));  // only a province selected: the province
  ASSERT_TRUE(ClickItem(ListOf(w, "citylist"), "石家庄"));
  ASSERT_TRUE(w.Click("addbtn"));
  // Adding 石家庄 a second time, or by double-clicking it, leaves a single entry.
  ASSERT_TRUE(w.Click("addbtn"));                                 // twice: still once
  ASSERT_TRUE(ClickItem(ListOf(w, "citylist"), "石家庄", true));  // and by double click: still once
  const std::string district = ItemTexts(ListOf(w, "townlist")).front();
  ASSERT_TRUE(ClickItem(ListOf(w, "townlist"), district));
  ASSERT_TRUE(w.Click("addbtn"));
  EXPECT_EQ(Chosen(w), (Words{"河北", "石家庄", district}));

  // delbtn removes the selected entry; a double click removes the clicked one.
  ASSERT_TRUE(ClickItem(ListOf(w, "keywordlist"), "石家庄"));
  ASSERT_TRUE(w.Click("delbtn"));
  EXPECT_EQ(Chosen(w), (Words{"河北", district}));
  // Deleting clears the selection, so the next delbtn has nothing to remove.
  EXPECT_EQ(ListOf(w, "keywordlist").CurSel(), -1);
  ASSERT_TRUE(w.Click("delbtn"));  // nothing selected any more: nothing removed
  EXPECT_EQ(Chosen(w).size(), 2u);
  ASSERT_TRUE(ClickItem(ListOf(w, "keywordlist"), "河北", true));
  // The removal by double click is awaited rather than checked at once.
  EXPECT_TRUE(app_.WaitFor([&] { return Chosen(w) == Words{district}; }));

  // The cities of the selected province 河北 are appended after the district already chosen.
  ASSERT_TRUE(w.Click("addallcitybtn"));
  const Words cities = places::CCityList().CitiesOf("河北");
  Words expected{district};
  expected.insert(expected.end(), cities.begin(), cities.end());
  EXPECT_EQ(Chosen(w), expected);
  ASSERT_TRUE(w.Click("addalltownbtn"));  // the district already there is not repeated
  // Every district of 石家庄 is added except the one already present. If 石家庄 has N districts, the
  // list grows by N−1.
  EXPECT_EQ(Chosen(w).size(), expected.size() + ItemTexts(ListOf(w, "townlist")).size() - 1);
  ASSERT_TRUE(w.Click("clearbtn"));
  EXPECT_TRUE(Chosen(w).empty());
}

TEST_F(KeywordListEditorTest, DuplicatesAreFoundWithoutRegardToAsciiCase) {
  auto w = Open();
  // Add is called directly. The three Beijing spellings differ only in ASCII case and count as
  // one, while 北京 is distinct.
  for (const char* text : {"Beijing", "BEIJING", "beijinG", "北京"}) w->editor().Add(text);
  EXPECT_EQ(Chosen(w), (Words{"Beijing", "北京"}));
}

TEST_F(KeywordListEditorTest, TypedKeywordsAddPiecesAndOneHistoryEntry) {
  auto w = Open();
  // Both comma forms split the text, and the repeated 钢材 is added once.
  ASSERT_TRUE(w.Type("keywordedit", "钢材，水泥,钢材"));
  ASSERT_TRUE(w.Click("addmykeybtn"));
  EXPECT_EQ(Chosen(w), (Words{"钢材", "水泥"}));
  auto* combo = w.Find<ui::Combo>("keywordcmb");
  ASSERT_EQ(combo->Count(), 2);
  // The history text has the full-width comma turned into ",". The combo holds that text followed
  // by the clearing item, with the text selected.
  EXPECT_EQ(combo->ItemText(0), "钢材,水泥,钢材");
  EXPECT_EQ(combo->ItemText(1), "清除历史记录...");
  EXPECT_EQ(combo->CurSel(), 0);
  // keyword_tbl holds exactly one row, the same text as the combo.
  CppSQLite3Query q = db_.execQuery("select key from keyword_tbl");
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.getStringField("key"), "钢材,水泥,钢材");
  q.nextRow();
  EXPECT_TRUE(q.eof());

  // The same text again stays one combo item; the clearing item empties the history.
  ASSERT_TRUE(w.Click("addmykeybtn"));
  EXPECT_EQ(combo->Count(), 2);
  // Choosing the clearing item leaves one combo item and empties keyword_tbl.
  ASSERT_TRUE(combo->SelectItem(1));
  EXPECT_EQ(combo->Count(), 1);
  EXPECT_EQ(db_.execQuery("select count(*) from keyword_tbl").getIntField(0), 0);
}

TEST_F(KeywordListEditorTest, AFullListRefusesWithItsMessage) {
  EditorRules rules;
  // With a limit of 2, adding all cities stops after the first two.
  rules.limit = 2;
  rules.full_message = "最多两个";
  auto w = Open(std::move(rules));
  ASSERT_TRUE(ClickItem(ListOf(w, "provlist"), "河北"));
  ASSERT_TRUE(w.Click("addallcitybtn"));
  const Words cities = places::CCityList().CitiesOf("河北");
  // At least three cities are needed so the limit actually refuses one.
  ASSERT_GE(cities.size(), 3u);
  EXPECT_EQ(Chosen(w), (Words{cities[0], cities[1]}));
  // The full message is shown once for the whole batch.
  EXPECT_EQ(app_.dialogs().Entries().size(), 1u);  // told once, not once per city
  EXPECT_TRUE(app_.dialogs().Said("最多两个"));
}

}  // namespace
}  // namespace list_editing

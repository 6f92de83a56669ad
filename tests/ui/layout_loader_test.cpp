/*
 * Loads window layouts from XML text or files and checks the LayoutResult: either a WindowLayout
 * with sizes, fonts, default styles, warnings and a control tree, or an error that starts with the
 * file name and, where known, the line. Each load is given a ControlFactory, so class names the
 * loader does not build itself can be made by the caller. The fixture keeps a testing::App for
 * each test's lifetime.
 */
#include "ui/layout_loader.h"

#include <gtest/gtest.h>

#include "support/isolation.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/controls/label.h"
#include "ui/controls/list.h"
#include "ui/skin_folder.h"
#include "ui/testing/app.h"

namespace ui {
namespace {

// One well-formed layout holding every part the first test checks: window sizes, two fonts with
// one default, a default style, nested layouts, a combo with a preselected item, an option, a
// factory-made control, and a list whose container row holds a button.
const char* kGood = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200" mininfo="200,100" caption="0,0,0,30" title="t">
  <Font id="0" name="宋体" size="12" default="true"/>
  <Font id="1" name="微软雅黑" size="16" bold="true"/>
  <Default name="VScrollBar" value="button1normalimage=&quot;x.png&quot;"/>
  <VerticalLayout name="root" inset="1,2,3,4">
    <Label name="title" text="{f 1}标题{/f}" showhtml="true" height="30"/>
    <HorizontalLayout height="28" childpadding="5">
      <Edit name="nameedit" password="true" width="120"/>
      <Combo name="citycmb">
        <ListLabelElement text="北京"/>
        <ListLabelElement text="上海" selected="true"/>
      </Combo>
    </HorizontalLayout>
    <Option name="onlythisip" group="" selected="true"/>
    <MessageListUI name="Master"/>
    <List name="rows"><ListTextElement text="a"/><ListContainerElement><Button name="inrow"/></ListContainerElement></List>
  </VerticalLayout>
</Window>)";

// A stand-in for one of the system's own controls, made by the window's factory.
class CustomList : public Container {
 public:
  CustomList() : Container("MessageListUI") {}
};

ControlFactory Factory() {
  // Returns a CustomList for MessageListUI and null for every other name, which leaves those names
  // to the loader.
  return [](const std::string& name) -> std::unique_ptr<Control> {
    if (name == "MessageListUI") return std::make_unique<CustomList>();
    return nullptr;
  };
}

class LayoutLoader : public ::testing::Test {
 protected:
  testing::App app_;
};

TEST_F(LayoutLoader, BuildsTheTreeWithAttributesFontsAndCustomControls) {
  LayoutResult r = LoadLayoutText(kGood, "good.xml", Factory());
  ASSERT_TRUE(r.ok()) << r.error;
  const WindowLayout& w = r.layout;
  EXPECT_EQ(w.size, (Size{300, 200}));
  EXPECT_EQ(w.min_size, (Size{200, 100}));
  EXPECT_EQ(w.caption_height, 30);
  EXPECT_EQ(w.title, "t");
  EXPECT_EQ(w.fonts.Default().face, "宋体");
  ASSERT_NE(w.fonts.Find(1), nullptr);
  EXPECT_TRUE(w.fonts.Find(1)->bold);
  ASSERT_EQ(w.default_styles.size(), 1u);
  EXPECT_EQ(w.default_styles[0].first, "VScrollBar");
  EXPECT_TRUE(w.warnings.empty());

  Control* root = w.root.get();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), "root");
  auto* edit = dynamic_cast<Edit*>(root->FindControl("nameedit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->IsPassword());
  EXPECT_EQ(edit->FixedWidth(), 120);
  auto* combo = dynamic_cast<Combo*>(root->FindControl("citycmb"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->Count(), 2);
  // The item marked selected is index 1, and the combo's text follows it.
  EXPECT_EQ(combo->CurSel(), 1);
  EXPECT_EQ(combo->Text(), "上海");
  auto* option = dynamic_cast<Option*>(root->FindControl("onlythisip"));
  ASSERT_NE(option, nullptr);
  EXPECT_TRUE(option->IsSelected());
  // Master is built through Factory, so its control must be the CustomList.
  EXPECT_NE(dynamic_cast<CustomList*>(root->FindControl("Master")), nullptr);
  auto* list = dynamic_cast<List*>(root->FindControl("rows"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ItemCount(), 2);
  // FindControl searches nested containers, including the controls inside a list row.
  EXPECT_NE(root->FindControl("inrow"), nullptr);
  EXPECT_EQ(root->FindControl("nosuchcontrol"), nullptr);
  EXPECT_EQ(dynamic_cast<Label*>(root->FindControl("title"))->Attribute("showhtml"), "true");
}

TEST_F(LayoutLoader, BrokenFilesAreErrorsNamingFileAndLine) {
  struct Case {
    const char* xml;
    const char* where;
    const char* what;
  };
  const Case cases[] = {
      {"<Window>\n<VerticalLayout>\n<Buton name=\"x\"/>\n</VerticalLayout>\n</Window>",
       "bad.xml:3:", "unknown control class 'Buton'"},
      {"<Window>\n<VerticalLayout>\n<Label width=\"wide\"/>\n</VerticalLayout>\n</Window>",
       "bad.xml:3:", "bad value 'wide' for attribute 'width' of Label"},
      {"<Window>\n<VerticalLayout>\n<Label>\n</VerticalLayout>\n</Window>", "bad.xml:4:", ""},
      {"<Window>\n<Label/>\n<Label/>\n</Window>", "bad.xml:3:", "one root control"},
      {"<Window>\n<VerticalLayout>\n<Label><Button/></Label>\n</VerticalLayout>\n</Window>",
       "bad.xml:3:", "Label cannot hold <Button>"},
      {"<Dialog/>", "bad.xml:1:", "expected <Window>"},
      {"<Window size=\"1\">\n<Label/>\n</Window>", "bad.xml:1:", "'size'"},
      {"<Window>\n<Font size=\"0\"/>\n<Label/>\n</Window>", "bad.xml:2:", "'size' of Font"},
      {"<Window>\n</Window>", "bad.xml:", "no control"},
      {"", "bad.xml:", ""},
      {"<Window>\n<Button normalimage=\"file='a.png' source='1,2'\"/>\n</Window>",
       "bad.xml:2:", "attribute 'normalimage'"},
  };
  for (const Case& c : cases) {
    LayoutResult r = LoadLayoutText(c.xml, "bad.xml", Factory());
    EXPECT_FALSE(r.ok()) << c.xml;
    // rfind with position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(r.error.rfind(c.where, 0), 0u) << c.xml << " -> " << r.error;
    EXPECT_NE(r.error.find(c.what), std::string::npos) << c.xml << " -> " << r.error;
    // A failed load leaves no partial tree behind.
    EXPECT_EQ(r.layout.root, nullptr);
  }
}

TEST_F(LayoutLoader, UnknownAttributesAreWarningsAndAMissingFileIsAnError) {
  // An unknown attribute does not fail the load; it becomes one warning in file:line: form.
  LayoutResult r = LoadLayoutText("<Window>\n<Label colour=\"red\"/>\n</Window>", "w.xml", Factory());
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.layout.warnings.size(), 1u);
  EXPECT_EQ(r.layout.warnings[0], "w.xml:2: unknown attribute 'colour' of Label");

  // LoadLayoutFile reports a missing file as an error that names it.
  LayoutResult missing = LoadLayoutFile(testsupport::CaseDir() / "absent.xml", Factory());
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("absent.xml"), std::string::npos);
}

TEST_F(LayoutLoader, LoginLayoutHasTheControlsTheLoginWindowUses) {
  // Reads the shipped login layout through SkinFile, so this fails if the skin file loses a name
  // the login window looks up.
  LayoutResult r = LoadLayoutFile(SkinFile("logindialog.xml"), Factory());
  ASSERT_TRUE(r.ok()) << r.error;
  // gtest builds the streamed message only when the check fails, so front() runs only on a
  // non-empty list.
  EXPECT_TRUE(r.layout.warnings.empty()) << r.layout.warnings.front();
  Control* root = r.layout.root.get();
  EXPECT_NE(dynamic_cast<Edit*>(root->FindControl("usernameedit")), nullptr);
  EXPECT_NE(dynamic_cast<Edit*>(root->FindControl("pwdedit")), nullptr);
  EXPECT_TRUE(dynamic_cast<Edit*>(root->FindControl("pwdedit"))->IsPassword());
  for (const char* name : {"savepwdchk", "autologinchk", "loginbtn", "closebtn", "showipbtn"}) {
    EXPECT_NE(dynamic_cast<Button*>(root->FindControl(name)), nullptr) << name;
  }
  EXPECT_NE(dynamic_cast<Container*>(root->FindControl("ippanel")), nullptr);
  // The server panel starts hidden.
  EXPECT_FALSE(root->FindControl("ippanel")->IsVisible());
  EXPECT_NE(dynamic_cast<Edit*>(root->FindControl("ipedit")), nullptr);
  EXPECT_NE(dynamic_cast<Option*>(root->FindControl("onlythisip")), nullptr);
  EXPECT_NE(dynamic_cast<Combo*>(root->FindControl("username")), nullptr);
  // The unchecked box text: a 21-pixel advance stands where the checkbox image goes in the checked
  // text.
  EXPECT_EQ(root->FindControl("savepwdchk")->Text(), "{l}{x 21}保存密码{/l}");
}

}  // namespace
}  // namespace ui

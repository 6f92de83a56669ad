// What assistive technology sees of the controls: role, name, states, and a default action that
// does what a click does. Read through Qt's accessibility interfaces, which reach AT-SPI.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include "ui/controls/button.h"
#include "ui/controls/edit.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"
#include "window_fixture.h"

namespace ui {
namespace {

using test::RecordingWindow;

class AccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteSkinFile("controls.xml", test::kControlsLayout);
    w_ = std::make_unique<testing::WindowDriver<RecordingWindow>>(app_.Open<RecordingWindow>("controls.xml"));
    ASSERT_TRUE(*w_) << (*w_)->LastError();
    (*w_)->events.clear();
  }
  QAccessibleInterface* Of(const char* name) {
    Control* c = (*w_)->FindControl(name);
    return c ? QAccessible::queryAccessibleInterface(testing::WidgetOf(c)) : nullptr;
  }

  testing::App app_;
  std::unique_ptr<testing::WindowDriver<RecordingWindow>> w_;
};

TEST_F(AccessibilityTest, RolesAndNamesOfEachKindOfControl) {
  (*w_)->FindControl("edit2")->SetToolTip("关键字");
  (*w_)->FindControl("offbtn")->SetText("×");  // a symbol only: its tooltip names it
  (*w_)->FindControl("offbtn")->SetToolTip("关闭");
  struct Case {
    const char* control;
    QAccessible::Role role;
    const char* name;
  };
  const Case cases[] = {
      {"okbtn", QAccessible::Button, "确定"},
      {"offbtn", QAccessible::Button, "关闭"},
      {"chk", QAccessible::CheckBox, "选项"},
      {"r1", QAccessible::RadioButton, "甲"},
      {"edit1", QAccessible::EditableText, "edit1"},   // no text of its own, no tooltip: its name
      {"edit2", QAccessible::EditableText, "关键字"},  // its tooltip
      {"cmb", QAccessible::ComboBox, "cmb"},
      {"lnk", QAccessible::StaticText, "AAAABBBB"},  // the visible text without markup
      {"lst", QAccessible::List, "lst"},
      {"row2", QAccessible::ListItem, "第三行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QAccessibleInterface* a = Of(c.control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), c.role);
    if (c.role != QAccessible::ComboBox) EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.name);
  }
  auto* edit = (*w_)->Find<Edit>("edit1");
  edit->SetPassword(true);
  EXPECT_EQ(Of("edit1")->role(), QAccessible::EditableText);
  EXPECT_TRUE(Of("edit1")->state().passwordEdit);
}

TEST_F(AccessibilityTest, DefaultActionsDoWhatAClickDoes) {
  Of("okbtn")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE((*w_)->Saw("click:okbtn"));

  QAccessibleInterface* chk = Of("chk");
  EXPECT_FALSE(chk->state().checked);
  chk->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE((*w_)->Find<Option>("chk")->IsSelected());
  EXPECT_TRUE(chk->state().checked);

  // A disabled button is announced as such and its action does nothing.
  EXPECT_TRUE(Of("offbtn")->state().disabled);
  Of("offbtn")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_FALSE((*w_)->Saw("click:offbtn"));

  // Activating a list item selects it and activates it, as a double click does.
  QAccessibleInterface* row = Of("row1");
  ASSERT_FALSE(row->actionInterface()->actionNames().isEmpty());
  row->actionInterface()->doAction(row->actionInterface()->actionNames().first());
  EXPECT_TRUE((*w_)->Saw("itemactivate:row1"));
  EXPECT_TRUE(row->state().selected);
}

}  // namespace
}  // namespace ui

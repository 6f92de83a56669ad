// What assistive technology sees of the controls: role, name, states, and a default action that
// does what a click does. Read through Qt's accessibility interfaces, which reach AT-SPI.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "controls_window_fixture.h"
#include "ui/controls/button.h"
#include "ui/controls/edit.h"
#include "ui/menu.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace ui {
namespace {

using test::RecordingWindow;

class AccessibilityTest : public test::ControlsWindowTest {
 protected:
  QAccessibleInterface* Of(const char* name) {
    Control* c = (*w_)->FindControl(name);
    return c ? QAccessible::queryAccessibleInterface(testing::WidgetOf(c)) : nullptr;
  }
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
      {"lst", QAccessible::List, "AAAABBBB"},        // no text of its own: the label just before it
      {"row2", QAccessible::ListItem, "第三行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QAccessibleInterface* a = Of(c.control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), c.role);
    if (c.role != QAccessible::ComboBox) {
      EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.name);
    }
  }
  auto* edit = (*w_)->Find<Edit>("edit1");
  edit->SetPassword(true);
  EXPECT_EQ(Of("edit1")->role(), QAccessible::EditableText);
  EXPECT_TRUE(Of("edit1")->state().passwordEdit);
}

// Actions answer at once and do their work from the event loop, so that an action that opens a
// modal window (activating a notice opens its detail) does not keep the caller waiting.
TEST_F(AccessibilityTest, DefaultActionsDoWhatAClickDoesFromTheEventLoop) {
  Of("okbtn")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_FALSE((*w_)->Saw("click:okbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return (*w_)->Saw("click:okbtn"); }));

  QAccessibleInterface* chk = Of("chk");
  EXPECT_FALSE(chk->state().checked);
  chk->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  ASSERT_TRUE(app_.WaitFor([&] { return (*w_)->Find<Option>("chk")->IsSelected(); }));
  EXPECT_TRUE(chk->state().checked);

  // A disabled button is announced as such and its action does nothing.
  EXPECT_TRUE(Of("offbtn")->state().disabled);
  Of("offbtn")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

  // Activating a list item selects it and activates it, as a double click does.
  QAccessibleInterface* row = Of("row1");
  ASSERT_FALSE(row->actionInterface()->actionNames().isEmpty());
  row->actionInterface()->doAction(row->actionInterface()->actionNames().first());
  EXPECT_FALSE((*w_)->Saw("itemactivate:row1"));
  ASSERT_TRUE(app_.WaitFor([&] { return (*w_)->Saw("itemactivate:row1"); }));
  EXPECT_TRUE(row->state().selected);
  EXPECT_FALSE((*w_)->Saw("click:offbtn"));  // by now the disabled button would have been clicked
}

// An edit is named by what the user sees: the label beside it, else its placeholder; its control
// name only when it has neither. A value label without text of its own takes its caption's.
TEST(AccessibleNames, EditsAndValuesAreNamedByTheTextTheUserSeesBesideThem) {
  testing::App app;
  test::WriteSkinFile("named.xml", R"(<Window size="400,300">
  <VerticalLayout>
    <HorizontalLayout height="30"><Label text="帐号" width="44"/><Edit name="usernameedit"/></HorizontalLayout>
    <HorizontalLayout height="30"><Label text="密码" width="44"/><Edit name="pwdedit" password="true"/></HorizontalLayout>
    <HorizontalLayout height="30"><Edit name="stsearchedt" tipvalue="输入关键字，空格分隔"/><Edit name="bare"/></HorizontalLayout>
    <HorizontalLayout height="30"><Label text="城市" visible="false"/><Edit name="after_hidden"/></HorizontalLayout>
    <HorizontalLayout height="30"><Label text="联系地址：" width="90"/><Label name="txtaddress"/></HorizontalLayout>
    <HorizontalLayout height="30"><Label text="字体" width="44"/><Combo name="fontcmb" tooltip="字体选择"/></HorizontalLayout>
  </VerticalLayout></Window>)");
  auto w = app.Open<RecordingWindow>("named.xml");
  ASSERT_TRUE(w) << w->LastError();
  const std::pair<const char*, const char*> cases[] = {
      {"usernameedit", "帐号"},
      {"pwdedit", "密码"},
      {"stsearchedt", "输入关键字，空格分隔"},
      {"bare", "bare"},
      {"after_hidden", "after_hidden"},
      {"txtaddress", "联系地址："},
      {"fontcmb", "字体"},
  };
  for (const auto& [control, name] : cases) {
    SCOPED_TRACE(control);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(testing::WidgetOf(w.Find(control)));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), name);
  }
}

// A main window is a frame, another window a dialog; the application lists the windows a user
// sees and not the menus, which are children of the window that opened them while they are open,
// with named items whose action chooses them from the event loop.
TEST(AccessibleWindows, FramesDialogsAndTheirOpenMenus) {
  testing::App app;
  test::WriteSkinFile("controls.xml", test::kControlsLayout);
  test::WriteSkinFile("test_menu.xml", test::kMenuLayout);
  auto dialog = app.Open<RecordingWindow>("controls.xml");
  ASSERT_TRUE(dialog) << dialog->LastError();
  RecordingWindow main("controls.xml");
  ASSERT_TRUE(main.Create(nullptr, WindowOptions{"主窗口", true})) << main.LastError();
  main.Show();
  ASSERT_TRUE(app.WaitFor([&] { return testing::WidgetOf(main)->isVisible(); }));
  QAccessibleInterface* main_a = QAccessible::queryAccessibleInterface(testing::WidgetOf(main));
  QAccessibleInterface* dialog_a = QAccessible::queryAccessibleInterface(testing::WidgetOf(dialog.window()));
  ASSERT_TRUE(main_a && dialog_a);
  EXPECT_EQ(main_a->role(), QAccessible::Window);  // "frame" on the bus
  EXPECT_EQ(dialog_a->role(), QAccessible::Dialog);

  const int children_before = main_a->childCount();
  Menu* menu = main.OpenMenu("test_menu.xml", Point{100, 100});
  ASSERT_NE(menu, nullptr) << main.LastError();
  ASSERT_TRUE(app.WaitFor([&] { return menu->IsOpen() && main_a->childCount() == children_before + 1; }));
  QAccessibleInterface* menu_a = main_a->child(children_before);
  ASSERT_NE(menu_a, nullptr);
  EXPECT_EQ(menu_a->role(), QAccessible::PopupMenu);
  EXPECT_EQ(menu_a->parent(), main_a);
  EXPECT_EQ(main_a->indexOfChild(menu_a), children_before);

  QAccessibleInterface* app_a = QAccessible::queryAccessibleInterface(qApp);
  ASSERT_NE(app_a, nullptr);
  std::vector<QAccessibleInterface*> windows;
  for (int i = 0; i < app_a->childCount(); ++i) windows.push_back(app_a->child(i));
  EXPECT_NE(std::find(windows.begin(), windows.end(), main_a), windows.end());
  EXPECT_NE(std::find(windows.begin(), windows.end(), dialog_a), windows.end());
  EXPECT_EQ(std::find(windows.begin(), windows.end(), menu_a), windows.end());

  ASSERT_EQ(menu_a->childCount(), 4);
  struct Item {
    const char* name;
    QAccessible::Role role;
    bool has_popup;
  };
  const Item items[] = {{"第一项", QAccessible::MenuItem, false},
                        {"", QAccessible::Separator, false},
                        {"更多", QAccessible::MenuItem, true},
                        {"第三项", QAccessible::MenuItem, false}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(items[i].name);
    QAccessibleInterface* item = menu_a->child(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), items[i].role);
    EXPECT_EQ(item->text(QAccessible::Name).toStdString(), items[i].name);
    EXPECT_EQ(item->state().hasPopup, items[i].has_popup);
    EXPECT_FALSE(item->state().invisible);
    EXPECT_EQ(item->parent(), menu_a);
    EXPECT_EQ(menu_a->indexOfChild(item), i);
    EXPECT_FALSE(item->rect().isEmpty());
  }
  menu->Find("m_a")->SetEnabled(false);
  EXPECT_TRUE(menu_a->child(0)->state().disabled);

  QAccessibleActionInterface* choose = menu_a->child(3)->actionInterface();
  ASSERT_NE(choose, nullptr);
  ASSERT_EQ(choose->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  choose->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_FALSE(main.Saw("menu:m_c"));
  ASSERT_TRUE(app.WaitFor([&] { return main.Saw("menu:m_c"); }));
  ASSERT_TRUE(app.WaitFor([&] { return main_a->childCount() == children_before; }));
  main.Close(0);
}

}  // namespace
}  // namespace ui

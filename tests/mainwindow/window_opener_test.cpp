// The main window opens other windows through its opener: a registered window opens for its
// button, menu item or double-clicked row, owned by the main window, with the command's title,
// centred and modal; one that cannot be created closes the main window.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include "main_frame_fixture.h"
#include "mainwindow/popups/about_dialog.h"
#include "ui/menu.h"
#include "ui/testing/native.h"

namespace mainframe_test {
namespace {

using sotp::zavParameter;
using window_opener::OpenRequest;
using window_opener::WindowKind;

// A window whose layout is not in the skin: its native window cannot be created.
class WindowWithoutLayout : public ui::Window {
 public:
  std::string ClassName() const override { return "WindowWithoutLayout"; }
  std::string LayoutFile() const override { return "no_such_window.xml"; }
};

// What a modal run saw of the window while it was open.
struct SeenModal {
  std::string class_name;
  std::string title;
  bool owned = false;
  QPoint centre;
};

class WindowOpenerTest : public MainFrameTest {
 protected:
  // Records each modal window as it runs, then closes it with result 1.
  void RecordModals() {
    app_.dialogs().OnModal([this](ui::Window& child) {
      SeenModal seen{child.ClassName(), child.Title(), false,
                     ui::testing::WidgetOf(child)->frameGeometry().center()};
      QWindow* handle = ui::testing::WidgetOf(child)->windowHandle();
      seen.owned = handle && main_ && handle->transientParent() == main_->windowHandle();
      modals_.push_back(seen);
      return 1;
    });
  }
  QWidget* main_ = nullptr;
  std::vector<SeenModal> modals_;
};

TEST_F(WindowOpenerTest, AboutMenuItemOpensTheAboutWindowOwnedTitledCentredAndModal) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  main_ = ui::testing::WidgetOf(&w.window());
  main_->move(137, 61);  // away from the screen's corner, so that centring shows
  RecordModals();

  ASSERT_TRUE(w.Click("menubtn"));
  ASSERT_NE(w->LastOpenedMenu(), nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_title_about"));
  ASSERT_TRUE(app_.WaitFor([&] { return !modals_.empty(); }));
  ASSERT_EQ(modals_.size(), 1u);
  EXPECT_EQ(modals_[0].class_name, "AboutDialog");
  EXPECT_EQ(modals_[0].title, "关于我们");
  EXPECT_TRUE(modals_[0].owned);
  const QPoint main_centre = main_->frameGeometry().center();
  EXPECT_LE((modals_[0].centre - main_centre).manhattanLength(), 2)
      << modals_[0].centre.x() << "," << modals_[0].centre.y() << " vs " << main_centre.x() << ","
      << main_centre.y();
  EXPECT_TRUE(closed_.empty());
}

TEST_F(WindowOpenerTest, ARegisteredWindowOpensForItsCommandsAndOneThatCannotBeCreatedClosesTheMainWindow) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  main_ = ui::testing::WidgetOf(&w.window());
  RecordModals();

  // A window registered once opens for each of its commands with that command's title.
  std::vector<std::string> senders;
  w->Opener().RegisterWindow(WindowKind::kAdvancedSearch, [&](const OpenRequest& r) {
    senders.push_back(r.sender.Name());
    return std::make_unique<popups::AboutDialog>();
  });
  ASSERT_TRUE(w.Click("searchbtn"));
  ASSERT_TRUE(w.Click("menu1"));
  ASSERT_NE(w->LastOpenedMenu(), nullptr);
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu1_4"));
  ASSERT_TRUE(app_.WaitFor([&] { return modals_.size() == 2; }));
  EXPECT_EQ(senders, (std::vector<std::string>{"searchbtn", "menu1_4"}));
  for (const SeenModal& seen : modals_) {
    EXPECT_EQ(seen.title, "搜索");
    EXPECT_TRUE(seen.owned);
  }
  EXPECT_TRUE(closed_.empty());

  // A window that cannot be created closes the main window with result 1.
  w->Opener().RegisterWindow(WindowKind::kPublish,
                             [](const OpenRequest&) { return std::make_unique<WindowWithoutLayout>(); });
  ASSERT_TRUE(w.Click("sendbtn"));
  ASSERT_TRUE(app_.WaitFor([&] { return !closed_.empty(); }));
  EXPECT_EQ(closed_, std::vector<int>{1});
  EXPECT_EQ(modals_.size(), 2u);
}

TEST_F(WindowOpenerTest, ADoubleClickedRowReachesTheDetailWindowWithItsList) {
  auto w = Open();
  ASSERT_TRUE(w) << w->LastError();
  main_ = ui::testing::WidgetOf(&w.window());
  RecordModals();
  auto* master = List(w, "Master");
  ASSERT_NE(master, nullptr);
  w->ResponseArrived(Reply(3, 0, {zavParameter::Int("MsgCount", 3)}));
  for (int line = 0; line < 3; ++line)
    w->ResponseArrived(Notice(2, line, "第" + std::to_string(line) + "条"));
  ASSERT_TRUE(app_.WaitFor([&] {
    master->Invalidate();
    return master->PaintedRows().size() == 3 && master->RowAt(0) && !master->RowAt(0)->Message.empty();
  }));

  std::vector<std::string> opened_for;
  w->Opener().RegisterWindow(WindowKind::kNoticeDetail, [&](const OpenRequest& r) {
    auto& list = dynamic_cast<message_list::CMessageListUI&>(r.sender);
    opened_for.push_back(list.Name() + ":" + (list.ActivatedRow() ? list.ActivatedRow()->Message : "-"));
    return std::make_unique<popups::AboutDialog>();
  });
  // The second row from the top is the second newest notice (line 1).
  const ui::Rect& row = master->PaintedRows().at(1).rect;
  const QPoint at((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  QTest::mouseClick(ui::testing::WidgetOf(master), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(ui::testing::WidgetOf(master), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(app_.WaitFor([&] { return !modals_.empty(); }));
  EXPECT_EQ(opened_for, std::vector<std::string>{"Master:第1条"});
  EXPECT_EQ(modals_[0].title, "详细信息");
}

}  // namespace
}  // namespace mainframe_test

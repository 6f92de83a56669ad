// The window contract: "windowinit", closing, keys, posting from other threads, modal runs,
// popup menus and the dialogs service.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <functional>
#include <thread>

#include "ui/controls/button.h"
#include "ui/dialogs.h"
#include "ui/menu.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"
#include "window_fixture.h"

namespace ui {
namespace {

using test::RecordingWindow;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteSkinFile("controls.xml", test::kControlsLayout);
    test::WriteSkinFile("test_menu.xml", test::kMenuLayout);
  }
  testing::App app_;
};

// Counts live payloads, so tests can see that a dropped message freed its payload.
struct CountedPayload : Payload {
  explicit CountedPayload(std::atomic<int>* live) : live_(live) { ++*live_; }
  ~CountedPayload() override { --*live_; }
  std::atomic<int>* live_;
};

TEST_F(WindowTest, WindowInitComesOnceAfterTheTreeIsBuilt) {
  auto w = app_.Open<RecordingWindow>("controls.xml");
  ASSERT_TRUE(w) << w->LastError();
  EXPECT_EQ(w->Count("windowinit:root"), 1);
  w->Hide();
  w->Show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->Count("windowinit:root"), 1);
  EXPECT_NE(w.Find("okbtn"), nullptr);
  EXPECT_EQ(w.Find("absent"), nullptr);
  EXPECT_EQ(w.Find<Option>("okbtn"), nullptr);  // found, but not of that kind
}

TEST_F(WindowTest, BrokenLayoutFailsCreationWithTheFileAndLine) {
  test::WriteSkinFile("broken.xml", "<Window>\n<VerticalLayout>\n<Nonsense/>\n</VerticalLayout>\n</Window>");
  RecordingWindow w("broken.xml");
  EXPECT_FALSE(w.Create(nullptr));
  EXPECT_EQ(w.LastError(), "broken.xml:3: unknown control class 'Nonsense'");
  EXPECT_EQ(w.ShowModal(), -1);
}

TEST_F(WindowTest, EscapeClosesByDefaultAndFinalReleaseFollows) {
  auto w = app_.Open<RecordingWindow>("controls.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w.Press("okbtn", KeyEvent::Key::kEscape));
  EXPECT_TRUE(app_.WaitFor([&] { return w->released == 1; }));
  EXPECT_FALSE(w->IsCreated());
  EXPECT_EQ(w->Result(), 0);

  auto stays = app_.Open<RecordingWindow>("controls.xml", /*swallow_escape=*/true);
  ASSERT_TRUE(stays.Press("edit1", KeyEvent::Key::kEscape));
  QCoreApplication::processEvents();
  EXPECT_TRUE(stays->IsCreated());
  EXPECT_EQ(stays->released, 0);
}

TEST_F(WindowTest, ReturnInAnEditAlsoReachesTheWindow) {
  auto w = app_.Open<RecordingWindow>("controls.xml");
  ASSERT_TRUE(w.Press("edit1", KeyEvent::Key::kReturn));
  EXPECT_TRUE(w->Saw("return:edit1"));
  ASSERT_EQ(w->keys.size(), 1u);
  EXPECT_EQ(w->keys[0], KeyEvent::Key::kReturn);
  EXPECT_TRUE(w->IsCreated());  // Return does not close a window
}

TEST_F(WindowTest, ClosingFromInsideAHandlerIsSafe) {
  auto w = app_.Open<RecordingWindow>("controls.xml");
  w->on_notify = [&](const Notification& n) {
    if (n.type == "click") w->Close(7);
  };
  ASSERT_TRUE(w.Click("okbtn"));
  EXPECT_TRUE(app_.WaitFor([&] { return w->released == 1; }));
  EXPECT_EQ(w->Result(), 7);
  EXPECT_EQ(w.Find("okbtn"), nullptr);  // the tree went with the native window
}

TEST_F(WindowTest, ModalRunReturnsTheCloseResult) {
  RecordingWindow w("controls.xml");
  w.on_notify = [&](const Notification& n) {
    if (n.type == "windowinit") {
      // Closed from the event loop of the modal run, as a user's click would.
      QTimer::singleShot(0, [&] { w.Close(3); });
    }
  };
  EXPECT_EQ(w.ShowModal(), 3);
  EXPECT_EQ(w.released, 1);
  EXPECT_FALSE(w.IsCreated());
}

TEST_F(WindowTest, PostedMessagesArriveOnTheUserInterfaceThread) {
  auto w = app_.Open<RecordingWindow>("controls.xml");
  WindowHandle handle = w->Handle();
  std::thread worker([handle] { EXPECT_TRUE(handle.Post(2024, 1000, 5, MakePayload(std::string("记录")))); });
  worker.join();
  ASSERT_TRUE(app_.WaitFor([&] { return !w->messages.empty(); }));
  EXPECT_EQ(w->messages.front(), "2024/1000/5");
  EXPECT_EQ(w->payload_text, "记录");
  EXPECT_EQ(w->handled_on, std::this_thread::get_id());

  // Many posters at once: every message arrives, in order per thread.
  w->messages.clear();
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([handle, t] {
      for (int i = 0; i < 50; ++i) handle.Post(2024, t, i);
    });
  }
  for (auto& p : posters) p.join();
  ASSERT_TRUE(app_.WaitFor([&] { return w->messages.size() == 200; }));
  EXPECT_EQ(w->messages.back().substr(0, 5), "2024/");
}

TEST_F(WindowTest, PostingAfterCloseDropsTheMessageAndFreesThePayload) {
  std::atomic<int> live{0};
  auto w = app_.Open<RecordingWindow>("controls.xml");
  WindowHandle handle = w->Handle();
  // Queued but not yet handled when the window closes: freed, never handled.
  EXPECT_TRUE(handle.Post(2024, 1, 0, std::make_unique<CountedPayload>(&live)));
  EXPECT_EQ(live.load(), 1);
  w->Close(0);
  ASSERT_TRUE(app_.WaitFor([&] { return w->released == 1; }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(live.load(), 0);
  EXPECT_TRUE(w->messages.empty());

  // After the close, from another thread.
  EXPECT_FALSE(handle.IsAlive());
  std::thread late([&] { EXPECT_FALSE(handle.Post(2024, 2, 0, std::make_unique<CountedPayload>(&live))); });
  late.join();
  EXPECT_EQ(live.load(), 0);
  // An empty handle drops messages too.
  EXPECT_FALSE(WindowHandle().Post(1));
}

TEST_F(WindowTest, MessagesPostedBeforeTheNativeWindowExistsArriveInOrderOnceItDoes) {
  std::atomic<int> live{0};
  RecordingWindow w("controls.xml");
  WindowHandle handle = w.Handle();
  EXPECT_TRUE(handle.IsAlive());
  ASSERT_TRUE(handle.Post(2024, 1, 0, MakePayload(std::string("第一条"))));
  std::thread worker([&] {
    for (int i = 2; i <= 4; ++i)
      EXPECT_TRUE(handle.Post(2024, i, 0, std::make_unique<CountedPayload>(&live)));
  });
  worker.join();
  EXPECT_EQ(live.load(), 3);  // kept, not freed
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.messages.empty());  // nothing is handled before the window exists

  ASSERT_TRUE(w.Create(nullptr)) << w.LastError();
  EXPECT_TRUE(handle.Post(2024, 5));  // after the waiting ones
  ASSERT_TRUE(app_.WaitFor([&] { return w.messages.size() == 5; }));
  EXPECT_EQ(w.messages,
            (std::vector<std::string>{"2024/1/0", "2024/2/0", "2024/3/0", "2024/4/0", "2024/5/0"}));
  EXPECT_EQ(w.payload_text, "第一条");
  EXPECT_EQ(live.load(), 0);
}

TEST_F(WindowTest, AWindowGoneBeforeItsNativeWindowFreesWhatWaitedAndDropsLaterPosts) {
  std::atomic<int> live{0};
  WindowHandle handle;
  {
    RecordingWindow never("controls.xml");
    handle = never.Handle();
    ASSERT_TRUE(handle.Post(2024, 1, 0, std::make_unique<CountedPayload>(&live)));
    EXPECT_EQ(live.load(), 1);
  }
  EXPECT_EQ(live.load(), 0);
  EXPECT_FALSE(handle.IsAlive());
  EXPECT_FALSE(handle.Post(2024, 2, 0, std::make_unique<CountedPayload>(&live)));
  EXPECT_EQ(live.load(), 0);
}

TEST_F(WindowTest, PopupMenuItemsChangeAtRunTimeAndRaiseMenu) {
  auto w = app_.Open<RecordingWindow>("controls.xml");
  int64_t tag_seen = -1;
  w->on_notify = [&](const Notification& n) {
    if (n.type == "menu") tag_seen = n.sender->Tag();
  };
  Menu* menu = w->OpenMenu("test_menu.xml", w.Find("okbtn"));
  ASSERT_NE(menu, nullptr) << w->LastError();
  ASSERT_EQ(menu->Count(), 4u);
  EXPECT_TRUE(menu->Item(1)->IsSeparator());
  ASSERT_NE(menu->Find("m_b"), nullptr);  // inside the submenu
  EXPECT_NE(menu->Find("m_sub")->Submenu(), nullptr);
  EXPECT_EQ(menu->Find("m_c")->Tag(), 9);

  menu->Find("m_c")->SetVisible(false);
  menu->Item(0)->SetText("{i menu_select.png}{/i}铃声提醒");
  menu->AddSeparator();
  MenuItem* added = menu->AddItem("内网IP:10.0.0.2", "menu_help_localip", 42);
  EXPECT_FALSE(testing::ActionOf(menu->Find("m_c"))->isVisible());
  EXPECT_EQ(testing::ActionOf(menu->Item(0))->text().toStdString(), "铃声提醒");
  EXPECT_FALSE(testing::ActionOf(menu->Item(0))->icon().isNull());
  EXPECT_EQ(testing::ActionOf(added)->text().toStdString(), "内网IP:10.0.0.2");

  ASSERT_TRUE(testing::ChooseMenuItem(menu, "menu_help_localip"));
  ASSERT_TRUE(app_.WaitFor([&] { return w->Saw("menu:menu_help_localip"); }));
  EXPECT_EQ(tag_seen, 42);
  EXPECT_FALSE(w->Saw("menu:m_a"));
}

// A menu item that opens a modal window: the menu closes and is forgotten while the modal loop
// runs, but it is deleted only after the item's handler (and the native menu's click handling)
// has returned.
TEST_F(WindowTest, AMenuOutlivesTheModalLoopOfItsItemsHandler) {
  auto w = app_.Open<RecordingWindow>("controls.xml");
  Menu* menu = w->OpenMenu("test_menu.xml", w.Find("okbtn"));
  ASSERT_NE(menu, nullptr) << w->LastError();
  bool native_gone = false;
  QObject::connect(testing::NativeMenuOf(menu), &QObject::destroyed, [&] { native_gone = true; });
  bool gone_during_handler = true;
  w->on_notify = [&](const Notification& n) {
    if (n.type != "menu") return;
    // What a modal window's loop does: events run until the menu is hidden and forgotten.
    app_.WaitFor([&] { return !testing::NativeMenuOf(menu)->isVisible(); });
    QEventLoop modal;
    QTimer::singleShot(100, &modal, &QEventLoop::quit);
    modal.exec();
    gone_during_handler = native_gone;
  };
  ASSERT_TRUE(testing::ChooseMenuItem(menu, "m_a"));
  ASSERT_TRUE(app_.WaitFor([&] { return w->Saw("menu:m_a"); }));
  EXPECT_FALSE(gone_during_handler);
  EXPECT_TRUE(app_.WaitFor([&] { return native_gone; }));  // and then it goes
}

// A top-level window with a caption band: the window follows its maximised state whoever changed
// it; a double click on the caption toggles it; dragging the caption of a normal window moves it.
TEST_F(WindowTest, CaptionBandMaximisesRestoresAndMoves) {
  class CaptionWindow : public RecordingWindow {
   public:
    CaptionWindow() : RecordingWindow("caption.xml") {}
    void MaximizedChanged(bool maximized) override { states.push_back(maximized); }
    std::vector<bool> states;
  };
  test::WriteSkinFile("caption.xml", R"(<Window size="400,300" caption="0,0,0,40">
  <VerticalLayout name="root"><Label name="body" text="正文"/></VerticalLayout></Window>)");
  CaptionWindow w;
  ASSERT_TRUE(w.Create(nullptr, WindowOptions{"标题", true})) << w.LastError();
  w.Show();
  QWidget* native = testing::WidgetOf(w);
  ASSERT_TRUE(app_.WaitFor([&] { return native->isVisible(); }));
  const QPoint in_caption(200, 20);

  QTest::mouseDClick(native, Qt::LeftButton, Qt::NoModifier, in_caption);
  ASSERT_TRUE(app_.WaitFor([&] { return w.IsMaximized(); }));
  ASSERT_TRUE(app_.WaitFor([&] { return w.states == std::vector<bool>{true}; }));
  QTest::mouseDClick(native, Qt::LeftButton, Qt::NoModifier, in_caption);
  ASSERT_TRUE(app_.WaitFor([&] { return !w.IsMaximized() && w.states == std::vector<bool>{true, false}; }));
  w.Maximize();  // asked by the program: told the same way
  ASSERT_TRUE(app_.WaitFor([&] { return w.states.size() == 3 && w.states.back(); }));
  w.Restore();
  ASSERT_TRUE(app_.WaitFor([&] { return w.states.size() == 4 && !w.states.back(); }));

  const QPoint before = native->pos();
  QTest::mousePress(native, Qt::LeftButton, Qt::NoModifier, in_caption);
  QMouseEvent drag(QEvent::MouseMove, QPointF(in_caption + QPoint(30, 25)),
                   QPointF(native->mapToGlobal(in_caption + QPoint(30, 25))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(native, &drag);
  QTest::mouseRelease(native, Qt::LeftButton, Qt::NoModifier, in_caption + QPoint(30, 25));
  EXPECT_EQ(native->pos(), before + QPoint(30, 25));
  w.Close(0);
}

TEST_F(WindowTest, MenusOpenInsideTheScreen) {
  auto w = app_.Open<RecordingWindow>("controls.xml");
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const Point corners[] = {
      {area.right() - 5, area.bottom() - 5}, {area.right() - 5, area.top()}, {area.left(), area.bottom()}};
  for (const Point& at : corners) {
    Menu* menu = w->OpenMenu("test_menu.xml", at);
    ASSERT_NE(menu, nullptr) << w->LastError();
    ASSERT_TRUE(app_.WaitFor([&] { return testing::NativeMenuOf(menu)->isVisible(); }));
    EXPECT_TRUE(area.contains(testing::NativeMenuOf(menu)->geometry())) << at.x << "," << at.y;
    menu->Close();
    app_.WaitFor([&] { return !testing::NativeMenuOf(menu)->isVisible(); });
  }
  // A menu filled after it opened (the recent-pages menu) is placed again as it grows: wide and
  // long items added at the bottom right corner still leave it inside the screen.
  test::WriteSkinFile("empty_menu.xml", "<Menu/>");
  Menu* menu = w->OpenMenu("empty_menu.xml", Point{area.right() - 5, area.bottom() - 5});
  ASSERT_NE(menu, nullptr) << w->LastError();
  for (int i = 0; i < 12; ++i)
    menu->AddItem("很长的最近浏览页面标题，第" + std::to_string(i) + "项", "recent");
  ASSERT_TRUE(app_.WaitFor([&] { return testing::NativeMenuOf(menu)->isVisible(); }));
  const QRect placed = testing::NativeMenuOf(menu)->geometry();
  EXPECT_GT(placed.width(), 150);
  EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                     << placed.height();
  menu->Close();
}

// Windows and message boxes opened for an owner: the window system knows the owner (so the window
// stays above it), and each is centred on the owner in screen coordinates, inside the work area,
// wherever the owner stands.
TEST_F(WindowTest, WindowsAndBoxesOpenedForAnOwnerAreCentredOnItInsideTheScreen) {
  test::WriteSkinFile("owner.xml", R"(<Window size="400,300"><VerticalLayout name="root"/></Window>)");
  test::WriteSkinFile("small.xml", R"(<Window size="200,100"><VerticalLayout name="root"/></Window>)");
  test::WriteSkinFile("wide.xml", R"(<Window size="360,200"><VerticalLayout name="root"/></Window>)");
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  RecordingWindow owner("owner.xml");
  ASSERT_TRUE(owner.Create(nullptr, WindowOptions{"主窗口", true})) << owner.LastError();
  owner.Show();
  QWidget* owner_native = testing::WidgetOf(owner);
  ASSERT_TRUE(app_.WaitFor([&] { return owner_native->isVisible(); }));

  struct Case {
    const char* what;
    QPoint owner_at;
    const char* layout;
    bool inside_owner;  // fits centred on the owner without leaving the screen
  };
  const Case cases[] = {
      {"owner in the middle", area.center() - QPoint(200, 150), "small.xml", true},
      {"owner off-centre near the top left", area.topLeft() + QPoint(10, 10), "small.xml", true},
      {"owner hanging off the bottom right", area.bottomRight() - QPoint(150, 100), "wide.xml", false},
  };
  for (const Case& c : cases) {
    owner_native->move(c.owner_at);
    ASSERT_TRUE(app_.WaitFor([&] { return owner_native->frameGeometry().topLeft() == c.owner_at; }))
        << c.what;
    const QRect owner_frame = owner_native->frameGeometry();

    RecordingWindow child(c.layout);
    ASSERT_TRUE(child.Create(&owner, WindowOptions{"子窗口"})) << child.LastError();
    EXPECT_EQ(child.Owner(), &owner) << c.what;
    QWidget* native = testing::WidgetOf(child);
    ASSERT_NE(native->windowHandle(), nullptr);
    EXPECT_EQ(native->windowHandle()->transientParent(), owner_native->windowHandle()) << c.what;
    child.CenterWindow();
    child.Show();
    ASSERT_TRUE(app_.WaitFor([&] { return native->isVisible(); }));
    const QRect placed = native->frameGeometry();
    EXPECT_TRUE(area.contains(placed)) << c.what;
    if (c.inside_owner) {
      EXPECT_EQ(placed.center(), owner_frame.center()) << c.what;
    }
    child.CloseNow(0);

    // A message box for the owner: owned by it and placed by the same rule.
    QRect box_frame;
    const QWindow* box_parent = nullptr;
    std::function<void()> read = [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return QTimer::singleShot(10, read);
      box_frame = box->frameGeometry();
      box_parent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
      box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(0, read);
    auto recording = SetDialogs(nullptr);  // the real message boxes
    MessageBox(&owner, "已保存。");
    SetDialogs(std::move(recording));
    EXPECT_EQ(box_parent, owner_native->windowHandle()) << c.what;
    EXPECT_TRUE(area.contains(box_frame)) << c.what;
    if (c.inside_owner) {
      EXPECT_LE((box_frame.center() - owner_frame.center()).manhattanLength(), 2) << c.what;
    }
  }

  // The owner gone, the window no longer names it.
  RecordingWindow orphan("small.xml");
  ASSERT_TRUE(orphan.Create(&owner, WindowOptions{"子窗口"}));
  owner.CloseNow(0);
  EXPECT_EQ(orphan.Owner(), nullptr);
  orphan.CenterWindow();  // centred on the work area, not on a window that is gone
  EXPECT_LE((testing::WidgetOf(orphan)->frameGeometry().center() - area.center()).manhattanLength(), 1);
  orphan.CloseNow(0);
}

TEST_F(WindowTest, BrokenMenuFileOpensNothing) {
  test::WriteSkinFile("bad_menu.xml", "<Menu>\n<MenuElement name=\"a\"/>\n<Button/>\n</Menu>");
  auto w = app_.Open<RecordingWindow>("controls.xml");
  EXPECT_EQ(w->OpenMenu("bad_menu.xml", Point{0, 0}), nullptr);
  EXPECT_EQ(w->LastError(), "bad_menu.xml:3: <button> is not a menu item");
  EXPECT_EQ(w->OpenMenu("no_menu.xml", Point{0, 0}), nullptr);
}

TEST_F(WindowTest, DialogsServiceRecordsAndAnswers) {
  auto w = app_.Open<RecordingWindow>("controls.xml");
  MessageBox(&w.window(), "请输入用户名");
  MessageBox(&w.window(), "服务器错误！", "错误");
  app_.dialogs().AnswerQuestionsWith(true);
  EXPECT_TRUE(AskYesNo(&w.window(), "发现有新版本的客户端，是否需要立即升级！"));
  EXPECT_TRUE(app_.dialogs().Said("请输入用户名"));
  EXPECT_EQ(app_.dialogs().Entries()[1].caption, "错误");
  EXPECT_EQ(app_.dialogs().Entries()[0].caption, "提示");
  EXPECT_EQ(app_.dialogs().Last().kind, "question");

  RecordingWindow child("controls.xml");
  app_.dialogs().OnModal([&](Window& opened) {
    EXPECT_EQ(&opened, &child);
    EXPECT_TRUE(child.Saw("windowinit:root"));
    EXPECT_TRUE(testing::Click(opened.FindControl("okbtn")));
    return 1;
  });
  EXPECT_EQ(RunModal(child, &w.window()), 1);
  EXPECT_TRUE(child.Saw("click:okbtn"));
  EXPECT_EQ(child.released, 1);
  EXPECT_FALSE(child.IsCreated());
  EXPECT_EQ(app_.dialogs().Last().text, "RecordingWindow");
}

}  // namespace
}  // namespace ui

// The web engine as the client has it: a plugin loaded with the first web page, in a test that does
// not link the engine. Until a page is asked for, nothing of the engine is mapped; the page it then
// shows is drawn; without the plugin the web tab and the advert panels say so in place of their
// pages and the rest of the main window goes on.
#include <gtest/gtest.h>

#include <QLabel>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "../mainwindow/main_frame_fixture.h"
#include "mainwindow/web_tabs/engine/web_engine_loader.h"
#include "mainwindow/web_tabs/ie_browser_ui.h"
#include "mainwindow/web_tabs/web_browser.h"
#include "support/isolation.h"
#include "ui/container.h"
#include "ui/hosted_widget.h"
#include "ui/menu.h"
#include "ui/testing/app.h"
#include "web_page_checks.h"

namespace web_tabs {
namespace {

// Whether a file whose name holds `word` is mapped into this process.
bool Mapped(const std::string& word) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.rfind('/');
    if (slash != std::string::npos && line.find(word, slash) != std::string::npos) return true;
  }
  return false;
}

QWidget* HostedOf(ui::Control* control) {
  auto* hosted = dynamic_cast<ui::HostedWidget*>(control);
  return hosted && hosted->IsMade() ? hosted->Hosted() : nullptr;
}

// The warnings Qt gives while the test runs (the engine's start-up warns of what it misses).
class QtWarnings {
 public:
  QtWarnings() {
    Active() = this;
    previous_ =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          if (type == QtWarningMsg || type == QtCriticalMsg) {
            std::lock_guard lock(Active()->mutex_);
            Active()->seen_.push_back(text.toStdString());
          }
          Active()->previous_(type, context, text);
        });
  }
  ~QtWarnings() {
    qInstallMessageHandler(previous_);
    Active() = nullptr;
  }
  std::vector<std::string> Containing(const std::string& word) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (const std::string& text : seen_) {
      if (text.find(word) != std::string::npos) found.push_back(text);
    }
    return found;
  }

 private:
  static QtWarnings*& Active() {
    static QtWarnings* active = nullptr;
    return active;
  }
  QtMessageHandler previous_ = nullptr;
  std::mutex mutex_;
  std::vector<std::string> seen_;
};

class WebEnginePluginTest : public mainframe_test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    UseLoopbackWebLinks(ports_.http);
  }
  void TearDown() override {
    LookForWebEngineAt({});
    MainFrameTest::TearDown();
  }
  // Chooses "官方网站" in the account menu; the hosted widget of the new tab's browser.
  QWidget* OpenPortal(const ui::testing::WindowDriver<main_frame::MainFrame>& w) {
    if (!w.Click("usermenu") || !ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_user_website")) {
      return nullptr;
    }
    auto* page = dynamic_cast<CIEBrowserUI*>(w.Find<ui::TabLayout>("switch")->ItemAt(1));
    return page ? HostedOf(page->Browser()) : nullptr;
  }
};

TEST_F(WebEnginePluginTest, TheEngineIsLoadedWithTheFirstWebPageAndDrawsIt) {
  QtWarnings warnings;
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(app_.WaitFor([&] { return w->CityCount() > 0; }));
  EXPECT_FALSE(Mapped("libQt6WebEngineCore")) << "the engine is mapped before any web page";
  EXPECT_FALSE(Mapped("libvovuzozo_web_engine"));
  EXPECT_EQ(EngineProcesses(), 0);

  QWidget* view = OpenPortal(w);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->inherits("QWebEngineView")) << view->metaObject()->className();
  EXPECT_TRUE(Mapped("libvovuzozo_web_engine"));
  EXPECT_TRUE(Mapped("libQt6WebEngineCore"));

  // Loaded after the application was made, the engine still draws its page: the portal's text
  // stands out from the white page in the window's picture.
  const auto picture = testsupport::ScreenshotFolder() / "main_frame_portal_tab_from_plugin.png";
  EXPECT_TRUE(app_.WaitFor(
      [&] { return ui::testing::SaveScreenshot(w.window(), picture) && DarkPixels(picture, view) > 500; },
      std::chrono::seconds(60)))
      << "the portal page is not drawn in the screenshot";
  EXPECT_GT(EngineProcesses(), 0);
  EXPECT_EQ(warnings.Containing("WebEngine"), std::vector<std::string>{});
}

TEST_F(WebEnginePluginTest, WithoutThePluginWebPagesSaySoAndTheFeedGoesOn) {
  LookForWebEngineAt(testsupport::MakeTempDir("no_plugin") / "libvovuzozo_web_engine.so");
  record_advert_browsers_ = false;
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w);
  w->Resize(1000, 800);
  ASSERT_TRUE(app_.WaitFor([&] { return w->CityCount() > 0; }));

  // The portal tab opens with the notice in place of its page.
  QWidget* portal = OpenPortal(w);
  ASSERT_NE(portal, nullptr);
  auto* notice = qobject_cast<QLabel*>(portal);
  ASSERT_NE(notice, nullptr) << portal->metaObject()->className();
  EXPECT_EQ(notice->text().toStdString(), kWebEngineMissingText);
  EXPECT_EQ(w.Find<ui::Container>("TabCtrl")->ItemAt(1)->Text(), "官方网站");

  // So do the advert panels.
  ASSERT_TRUE(w.Click("switchwebad"));
  for (const char* panel : {"webadleft", "webadright"}) {
    auto* label = qobject_cast<QLabel*>(HostedOf(w.Find<ui::Container>(panel)->ItemAt(0)));
    ASSERT_NE(label, nullptr) << panel;
    EXPECT_EQ(label->text().toStdString(), kWebEngineMissingText) << panel;
  }
  const auto picture = testsupport::ScreenshotFolder() / "main_frame_without_web_engine.png";
  EXPECT_TRUE(ui::testing::SaveScreenshot(w.window(), picture));
  EXPECT_GT(DarkPixels(picture, notice), 50) << "the notice is not drawn";

  // Nothing of the engine was mapped, and the feed goes on: back on its tab, the city's notices.
  EXPECT_FALSE(Mapped("libQt6WebEngineCore"));
  EXPECT_EQ(EngineProcesses(), 0);
  ASSERT_TRUE(ui::testing::Click(w.Find<ui::Container>("TabCtrl")->ItemAt(0)));
  EXPECT_TRUE(app_.WaitFor([&] { return w.Find<ui::TabLayout>("switch")->CurSel() == 0; }));
  EXPECT_GT(w->CityCount(), 0);
}

}  // namespace
}  // namespace web_tabs

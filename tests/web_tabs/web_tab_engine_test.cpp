// Web tabs in the real main window, with the real web engine, against the portal page of a
// freightd on loopback: what the page receives and what its script gets from the client, the
// navigation bar, closing the tab, the account and history menus, the web advert panels, and
// screenshots. The engine comes from its plugin, as in the client; this test links the engine as
// well, to look into its views (web_engine_plugin_test.cpp runs without it linked).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../mainwindow/main_frame_fixture.h"
#include "http/web_advert_pages.h"
#include "mainwindow/tab_bar/option_ui_a.h"
#include "mainwindow/web_tabs/core/tab_history.h"
#include "mainwindow/web_tabs/ie_browser_ui.h"
#include "store/config_store.h"
#include "support/isolation.h"
#include "ui/container.h"
#include "ui/hosted_widget.h"
#include "ui/menu.h"
#include "ui/testing/app.h"
#include "web_page_checks.h"

namespace web_tabs {
namespace {

QWebEngineView* ViewOf(ui::Control* browser) {
  auto* hosted = dynamic_cast<ui::HostedWidget*>(browser);
  return hosted && hosted->IsMade() ? qobject_cast<QWebEngineView*>(hosted->Hosted()) : nullptr;
}

QWebEngineView* ViewOf(CIEBrowserUI* page) {
  return page ? ViewOf(page->Browser()) : nullptr;
}

// The value of a script run in the page, as text; nothing when it gave no answer in time.
std::optional<std::string> Evaluate(QWebEngineView* view, const QString& script) {
  auto answer = std::make_shared<std::optional<std::string>>();
  view->page()->runJavaScript(script,
                              [answer](const QVariant& value) { *answer = value.toString().toStdString(); });
  if (!ui::testing::WaitFor([&] { return answer->has_value(); })) return std::nullopt;
  return *answer;
}

// Waits until the element with the id shows the text (the page may be loading meanwhile); on
// failure says what the page showed last.
::testing::AssertionResult WaitForField(QWebEngineView* view, const char* id, const std::string& text) {
  const QString script = QStringLiteral(
                             "(function(){var e=document.getElementById('%1');"
                             "return document.readyState==='complete'&&e?e.textContent:"
                             "'('+location.href+' '+document.readyState+')';})()")
                             .arg(QString::fromLatin1(id));
  std::optional<std::string> last;
  if (ui::testing::WaitFor([&] { return (last = Evaluate(view, script)) == text; },
                           std::chrono::seconds(30))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << id << " showed " << (last ? *last : "no answer");
}

// A real click of the mouse, through the window system's path, on the centre of the page's first
// element that matches the selector.
::testing::AssertionResult ClickElement(QWebEngineView* view, const char* selector) {
  const QString script = QStringLiteral(
                             "(function(){var r=document.querySelector('%1').getBoundingClientRect();"
                             "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()")
                             .arg(QString::fromLatin1(selector));
  const std::string centre = Evaluate(view, script).value_or("");
  const size_t comma = centre.find(',');
  if (comma == std::string::npos)
    return ::testing::AssertionFailure() << selector << " has no place: " << centre;
  QWidget* input = view->focusProxy() ? view->focusProxy() : view;
  QTest::mouseClick(input, Qt::LeftButton, {},
                    QPoint(std::stoi(centre.substr(0, comma)), std::stoi(centre.substr(comma + 1))));
  return ::testing::AssertionSuccess();
}

// A peer on loopback that accepts connections and never answers.
class SilentPeer {
 public:
  SilentPeer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 8) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentPeer() { close(fd_); }
  uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

class WebTabEngineTest : public mainframe_test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    UseLoopbackWebLinks(ports_.http);
  }

  // Chooses "官方网站" in the account menu.
  void OpenPortal(const ui::testing::WindowDriver<main_frame::MainFrame>& w) {
    ASSERT_TRUE(w.Click("usermenu"));
    ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_user_website"));
  }
  static CIEBrowserUI* PageAt(const ui::testing::WindowDriver<main_frame::MainFrame>& w, size_t index) {
    return dynamic_cast<CIEBrowserUI*>(w.Find<ui::TabLayout>("switch")->ItemAt(index));
  }
  int HistoryRows() { return db_.execScalar("select count(*) from TabHistory_tbl"); }
};

TEST_F(WebTabEngineTest, PortalTabKnowsTheUserAndItsNavigationBarDrivesThePage) {
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w);
  // The feed runs without the web engine.
  EXPECT_EQ(EngineProcesses(), 0);

  OpenPortal(w);
  auto* bar = w.Find<ui::Container>("TabCtrl");
  ASSERT_EQ(bar->ItemAt(1)->Text(), "官方网站");
  CIEBrowserUI* page = PageAt(w, 1);
  QWebEngineView* view = ViewOf(page);
  ASSERT_NE(view, nullptr);
  const std::string user_id = std::to_string(client_->UserID());
  ASSERT_NE(client_->UserID(), 0);
  ASSERT_TRUE(WaitForField(view, "uid", user_id));
  EXPECT_EQ(Evaluate(view, "document.getElementById('account').textContent"), "demo");
  EXPECT_EQ(Evaluate(view, "document.getElementById('sid').textContent"), client_->LastSessionId());
  // The page's own script reached the client's external object and got the empty text.
  EXPECT_EQ(Evaluate(view, "document.getElementById('external').textContent"), "\"\"");
  EXPECT_EQ(Evaluate(view, "typeof window.external.getAccount + ':' + Object.keys(window.external).join()"),
            "function:getAccount");
  EXPECT_GT(EngineProcesses(), 0);

  const auto shots = testsupport::ScreenshotFolder();
  // The page is drawn, not just loaded (its first frame follows the load): its text stands out
  // from the white page in the window's picture.
  const auto picture = shots / "main_frame_portal_tab.png";
  EXPECT_TRUE(app_.WaitFor([&] {
    return ui::testing::SaveScreenshot(w.window(), picture) && DarkPixels(picture, view) > 500;
  })) << "the portal page is not drawn in the screenshot";

  // Back and forward between two pages.
  view->load(QUrl(QStringLiteral("http://127.0.0.1:%1/portal.aspx?uid=second").arg(ports_.http)));
  ASSERT_TRUE(WaitForField(view, "uid", "second"));
  ASSERT_TRUE(ui::testing::Click(page->FindControl(kBackButton)));
  EXPECT_TRUE(WaitForField(view, "uid", user_id));
  ASSERT_TRUE(ui::testing::Click(page->FindControl(kForwardButton)));
  EXPECT_TRUE(WaitForField(view, "uid", "second"));

  // Reload: a mark left in the page is gone once the page came again.
  ASSERT_EQ(Evaluate(view, "window.mark = 'set'; window.mark"), "set");
  ASSERT_TRUE(ui::testing::Click(page->FindControl(kRefreshButton)));
  EXPECT_TRUE(app_.WaitFor(
      [&] {
        return Evaluate(view, "document.readyState + ':' + typeof window.mark") == "complete:undefined";
      },
      std::chrono::seconds(30)));

  // Stop: a page whose server never answers ends loading at once, unsuccessfully.
  SilentPeer silent;
  ASSERT_NE(silent.Port(), 0);
  int started = 0;
  std::optional<bool> finished;
  QObject::connect(view, &QWebEngineView::loadStarted, [&] { ++started; });
  QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) { finished = ok; });
  view->load(QUrl(QStringLiteral("http://127.0.0.1:%1/never").arg(silent.Port())));
  ASSERT_TRUE(app_.WaitFor([&] { return started > 0; }));
  ASSERT_FALSE(finished.has_value());
  ASSERT_TRUE(ui::testing::Click(page->FindControl(kStopButton)));
  ASSERT_TRUE(app_.WaitFor([&] { return finished.has_value(); }));
  EXPECT_FALSE(*finished);

  // Closing the tab frees its page and its browser.
  QPointer<QWebEngineView> view_alive(view);
  QPointer<QWebEnginePage> page_alive(view->page());
  auto* tab = dynamic_cast<tab_bar::COptionUIA*>(bar->ItemAt(1));
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(ui::testing::Click(tab->CloseButton()));
  EXPECT_TRUE(app_.WaitFor([&] { return view_alive.isNull() && page_alive.isNull(); }));
  EXPECT_EQ(w.Find<ui::TabLayout>("switch")->Count(), 1u);
  EXPECT_EQ(bar->Count(), 3u);
}

TEST_F(WebTabEngineTest, AccountAndHistoryMenusOpenOrSelectTheTab) {
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w);
  auto* bar = w.Find<ui::Container>("TabCtrl");
  auto* pages = w.Find<ui::TabLayout>("switch");

  // "官方网站" twice: one tab, one history row; the second time selects it.
  OpenPortal(w);
  ASSERT_EQ(bar->Count(), 4u);
  ASSERT_TRUE(ui::testing::Click(bar->ItemAt(0)));
  ASSERT_TRUE(app_.WaitFor([&] { return pages->CurSel() == 0; }));
  OpenPortal(w);
  EXPECT_EQ(bar->Count(), 4u);
  EXPECT_EQ(pages->Count(), 2u);
  EXPECT_TRUE(app_.WaitFor([&] { return pages->CurSel() == 1; }));
  EXPECT_EQ(HistoryRows(), 1);

  // Closed, then chosen from the history menu: back at index 1 as the newest row.
  db_.execDML("insert into TabHistory_tbl (appid,text,url) values (0,'物流资讯',?)",
              {"http://127.0.0.1:" + std::to_string(ports_.http) + "/portal.aspx?uid=news"});
  const int64_t old_id = db_.execScalar("select id from TabHistory_tbl where text='官方网站'");
  auto* tab = dynamic_cast<tab_bar::COptionUIA*>(bar->ItemAt(1));
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(ui::testing::Click(tab->CloseButton()));
  ASSERT_TRUE(app_.WaitFor([&] { return bar->Count() == 3u; }));
  ASSERT_TRUE(w.Click("historylable"));
  ui::Menu* menu = w->LastOpenedMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Count(), 4u);  // two rows, the separator, "清除历史记录"
  ASSERT_EQ(menu->Item(1)->Text(), "官方网站");
  ui::Notification chosen;
  chosen.type = "menu";
  chosen.sender = menu->Item(1);
  w->SendNotify(chosen);
  menu->Close();
  ASSERT_EQ(bar->Count(), 4u);
  EXPECT_EQ(bar->ItemAt(1)->Text(), "官方网站");
  EXPECT_TRUE(app_.WaitFor([&] { return pages->CurSel() == 1; }));
  const auto rows = TabHistoryRows(db_);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "官方网站");
  EXPECT_GT(rows[0].id, old_id);
  // The reopened page shows the portal again for the user.
  QWebEngineView* view = ViewOf(PageAt(w, 1));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(WaitForField(view, "uid", std::to_string(client_->UserID())));
}

TEST_F(WebTabEngineTest, ADownloadIsSavedWhereTheUserChose) {
  std::ofstream(config_.data_dir / "syslog" / "tool.bin", std::ios::binary) << "installer bytes";
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w);
  OpenPortal(w);
  QWebEngineView* view = ViewOf(PageAt(w, 1));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForField(view, "uid", std::to_string(client_->UserID())));

  // The user is asked where to save and answers with a file of a folder of their own.
  const auto target = testsupport::MakeTempDir("downloads") / "saved.bin";
  std::string asked;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || !asked.empty()) return;
    // Typed into the name field, as a user would (a name field with the focus keeps its text
    // against selectFile).
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name) return;
    name->setText(QString::fromStdString(target.string()));
    if (dialog->selectedFiles().value(0).toStdString() != target.string()) return;
    asked = dialog->windowTitle().toStdString();
    static_cast<QDialog*>(dialog)->accept();  // public as a dialog
  });
  answer.start(50);
  view->load(QUrl(QStringLiteral("http://127.0.0.1:%1/syslog/tool.bin").arg(ports_.http)));
  const auto content = [&] {
    std::ifstream in(target, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_TRUE(app_.WaitFor([&] { return content() == "installer bytes"; }, std::chrono::seconds(30)));
  EXPECT_EQ(asked, "保存文件");
}

TEST_F(WebTabEngineTest, AdvertPanelsShowTheServicePagesAndSendClickedLinksOutside) {
  // The operator's pages of the two panels (the demo's texts, served as an operator's files).
  // The right one also tries to open a window every 50 ms, as a hostile advert does.
  std::ofstream(config_.data_dir / "webad_left.html") << freightd::DemoWebAdvertPage("left").value();
  std::ofstream(config_.data_dir / "webad_right.html")
      << freightd::DemoWebAdvertPage("right").value()
      << "<script>window.opens = 0; setInterval(function () { ++window.opens; "
         "window.open('http://popup.example.net/right'); }, 50);</script>";
  record_advert_browsers_ = false;
  ASSERT_EQ(Login(), 0);
  auto w = Open();
  ASSERT_TRUE(w);
  w->Resize(1000, 800);
  EXPECT_EQ(EngineProcesses(), 0) << "the engine started before the adverts were asked for";

  ASSERT_TRUE(w.Click("switchwebad"));
  QWebEngineView* left = ViewOf(w.Find<ui::Container>("webadleft")->ItemAt(0));
  QWebEngineView* right = ViewOf(w.Find<ui::Container>("webadright")->ItemAt(0));
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_TRUE(WaitForField(left, "advert", "城北物流园区招商"));
  ASSERT_TRUE(WaitForField(right, "advert", "货车保险团购"));

  const auto picture = testsupport::ScreenshotFolder() / "main_frame_adverts.png";
  EXPECT_TRUE(app_.WaitFor([&] {
    return ui::testing::SaveScreenshot(w.window(), picture) && DarkPixels(picture, left) > 100 &&
           DarkPixels(picture, right) > 100;
  })) << "the adverts are not drawn in the screenshot";

  // Without a click of the user nothing opens: not the window.open loop, not a script's own click.
  const auto opens = [&] { return std::stoi(Evaluate(right, "String(window.opens)").value_or("0")); };
  ASSERT_TRUE(Evaluate(left, "document.getElementById('advert').click(), 'clicked'") == "clicked");
  EXPECT_TRUE(app_.WaitFor([&] { return opens() >= 20; })) << "the page's loop does not run";
  EXPECT_TRUE(opened_urls_.empty()) << opened_urls_.front();

  // A real click on the advert opens its address in the desktop's browser; the panel keeps the advert.
  ASSERT_TRUE(ClickElement(left, "#advert"));
  EXPECT_TRUE(app_.WaitFor([&] { return opened_urls_.size() == 1; }));
  EXPECT_EQ(opened_urls_, (std::vector<std::string>{"http://www.freight.example.net/partners/logistics"}));

  // One click in the looping page lets one of its windows out, and only one.
  ASSERT_TRUE(ClickElement(right, "p"));
  EXPECT_TRUE(app_.WaitFor([&] { return opened_urls_.size() == 2; }));
  const int opens_after_click = opens();
  EXPECT_TRUE(app_.WaitFor([&] { return opens() >= opens_after_click + 20; }));
  EXPECT_EQ(opened_urls_, (std::vector<std::string>{"http://www.freight.example.net/partners/logistics",
                                                    "http://popup.example.net/right"}));
  EXPECT_EQ(Evaluate(left, "location.pathname + location.search"), "/webad.aspx?pos=left");

  // Hidden and shown again: the same browsers, not new ones.
  ASSERT_TRUE(w.Click("switchwebad"));
  ASSERT_TRUE(w.Click("switchwebad"));
  EXPECT_EQ(ViewOf(w.Find<ui::Container>("webadleft")->ItemAt(0)), left);
  EXPECT_EQ(w.Find<ui::Container>("webadleft")->Count(), 1u);
}

}  // namespace
}  // namespace web_tabs

// The popup-advert document, its fetch over real loopback HTTP (freightd and a recording server)
// and one notice per advert.
#include "mainwindow/popups/popup_adverts.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>

#include "deployment/settings.h"
#include "freight_service.h"
#include "mainwindow/popups/popup_advert_fetcher.h"
#include "popup_fixture.h"
#include "support/loopback_service.h"
#include "support/manual_clock.h"

namespace popups {
namespace {

using testing::PopupTest;

// Of the nine array items only three are kept; the advert with empty Content, the one without a
// title and the three non-objects are dropped.
TEST(PopupAdvertDocument, ReadsEveryKeyAndSkipsWhatCannotBeShown) {
  const auto adverts = ParsePopupAdverts(R"([
    {"title":"{f 微软雅黑 16}新线路{/f}","Content":"北京—上海 专线","Width":360,"Height":220,"Delay":8,"AutoClose":true},
    {"title":"无内容","Content":"","Width":300,"Height":200,"Delay":5,"AutoClose":true},
    {"Content":"无标题"},
    "not an object", 7, null,
    {"title":"T","Content":"C","AutoClose":1,"Delay":-3,"Width":"wide","Height":2.0},
    {"title":"T2","Content":"C2","AutoClose":0}
  ])");
  ASSERT_TRUE(adverts.has_value());
  ASSERT_EQ(adverts->size(), 3u);
  const PopupAdvert& a = (*adverts)[0];
  EXPECT_EQ(a.title, "{f 微软雅黑 16}新线路{/f}");
  EXPECT_EQ(a.content, "北京—上海 专线");
  EXPECT_EQ(a.width, 360);
  EXPECT_EQ(a.height, 220);
  EXPECT_EQ(a.delay, 8u);
  EXPECT_TRUE(a.auto_close);
  const PopupAdvert& b = (*adverts)[1];
  EXPECT_TRUE(b.auto_close);  // a non-zero number counts as true
  EXPECT_EQ(b.delay, 0u);     // a negative delay does not become four billion seconds
  // A width given as a string reads as 0, and a height of 2.0 reads as 2.
  EXPECT_EQ(b.width, 0);
  EXPECT_EQ(b.height, 2);
  // AutoClose 0 reads as false.
  EXPECT_FALSE((*adverts)[2].auto_close);
}

TEST(PopupAdvertDocument, DocumentsThatAreNotAJsonArrayShowNothing) {
  // Empty text, HTML, a lone object, a truncated array, a bare string and a number are all
  // rejected; only a top-level array is read.
  for (const char* document :
       {"", "<html>busy</html>", "{\"title\":\"T\",\"Content\":\"C\"}", "[{\"title\":", "\"text\"", "42"}) {
    EXPECT_FALSE(ParsePopupAdverts(document).has_value()) << document;
  }
  EXPECT_FALSE(ParsePopupAdverts(std::string(5000, '[')).has_value()) << "nesting past the reader's limit";
  // An empty array is a valid document with no adverts, unlike the rejected documents, which give
  // nullopt.
  const auto empty = ParsePopupAdverts("[]");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

// Receiver records the id, code and argument of every posted message, plus any string value, so
// the tests see exactly what the fetcher hands to the main window.
class PopupAdvertTest : public PopupTest {
 protected:
  // A window that records the messages posted to it.
  class Receiver : public ui::Window {
   public:
    std::string ClassName() const override { return "AdvertReceiver"; }
    std::string LayoutFile() const override { return "PopupDialog.xml"; }
    void HandleMessage(ui::Message& message) override {
      ids.push_back({message.id, message.code, message.arg});
      if (auto* document = message.ValueAs<std::string>()) documents.push_back(*document);
    }
    std::vector<std::tuple<unsigned, int64_t, int64_t>> ids;
    std::vector<std::string> documents;
  };

  // Installing settings with a loopback host and port sends the fetcher's request to the test's
  // server.
  static void PointWebHostAt(uint16_t port) {
    deployment::Settings settings = deployment::Current();
    settings.web_host = "127.0.0.1";
    settings.web_port = port;
    deployment::Install(settings);
  }
  // A loopback port with nothing listening on it.
  static uint16_t ClosedPort() {
    // Binding to port 0 makes the kernel pick a free port, which getsockname reports; closing the
    // socket without listening leaves a port that refuses connections.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);  // never listened on: connections are refused
    return ntohs(address.sin_port);
  }
};

TEST_F(PopupAdvertTest, FetchesTheAccountsAdvertsFromFreightdAndHandsThemToTheMainWindow) {
  freightd::ServiceConfig config = testsupport::LoopbackServiceConfig();
  const std::string document =
      R"([{"title":"{f 微软雅黑 16}{c #FF0000}专线推荐{/c}{/f}","Content":"北京至上海冷链专线，每日发车。",)"
      R"("Width":320,"Height":180,"Delay":6,"AutoClose":true},)"
      R"({"title":"平台公告","Content":"春节期间服务时间调整。","Width":0,"Height":0,"Delay":0,"AutoClose":false}])";
  // The service answers with this file's content, so the posted document must match it byte for
  // byte.
  std::ofstream(config.data_dir / "adverts.json", std::ios::binary) << document;
  freightd::FreightService server(config);
  const freightd::ListeningPorts ports = server.Start();
  PointWebHostAt(ports.http);

  auto receiver = app_.Open<Receiver>();
  ASSERT_TRUE(receiver) << receiver->LastError();
  {
    PopupAdvertFetcher fetcher(receiver->Handle(), "张三", clock_);
    // The wait covers both the fetch finishing and the post arriving, since the message is
    // delivered through the event loop.
    ASSERT_TRUE(app_.WaitFor([&] { return fetcher.Done() && !receiver->ids.empty(); }));
    EXPECT_EQ(fetcher.Status(), 0);
  }
  server.Stop();
  ASSERT_EQ(receiver->ids.size(), 1u);
  // Exactly one message arrives, with this id and code and a zero argument.
  EXPECT_EQ(receiver->ids[0], std::make_tuple(2024u, int64_t{1013}, int64_t{0}));
  ASSERT_EQ(receiver->documents.size(), 1u);
  EXPECT_EQ(receiver->documents[0], document);

  // What the main window then does with it: one notice per advert, at the same corner.
  EXPECT_EQ(ShowPopupAdverts(&receiver.window(), receiver->documents[0]), 2);
  const std::vector<PopupDialog*> notices = PopupDialog::OpenNotices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0]->TitleText(), "{f 微软雅黑 16}{c #FF0000}专线推荐{/c}{/f}");
  EXPECT_EQ(notices[0]->ClientSize(), (ui::Size{320, 180}));
  EXPECT_EQ(notices[1]->MessageText(), "春节期间服务时间调整。");
  EXPECT_EQ(notices[1]->ClientSize(), (ui::Size{300, 200}));
  // Both notices share the same right edge and top, so they stack at one corner.
  EXPECT_EQ(Geometry(*notices[0]).right, Geometry(*notices[1]).right);
  EXPECT_EQ(Geometry(*notices[0]).top, Geometry(*notices[1]).top);
  // Only the AutoClose advert runs its wait timer.
  EXPECT_TRUE(notices[0]->Motion().TimerRunning(kWaitTimer));
  EXPECT_FALSE(notices[1]->Motion().TimerRunning(kWaitTimer));
}

TEST_F(PopupAdvertTest, AsksWithTheEncodedAccountAndANonce) {
  httplib::Server http;
  std::mutex mutex;
  std::string target;
  // The handler runs on the server thread, so it records the request target under the mutex.
  http.Get("/loginpopupad.aspx", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    target = request.target;
    response.set_content("[]", "application/json");
  });
  // bind_to_any_port picks a free loopback port before listening starts on its own thread.
  const int port = http.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { http.listen_after_bind(); });
  ASSERT_TRUE(app_.WaitFor([&] { return http.is_running(); }));
  PointWebHostAt(static_cast<uint16_t>(port));

  auto receiver = app_.Open<Receiver>();
  ASSERT_TRUE(receiver);
  testsupport::ManualClock clock(0x1234ABCDu);
  {
    PopupAdvertFetcher fetcher(receiver->Handle(), "张三", clock);
    ASSERT_TRUE(app_.WaitFor([&] { return fetcher.Done(); }));
  }
  http.stop();
  serving.join();
  std::lock_guard lock(mutex);
  // The query carries the account name percent-encoded, then a nonce of 16 hex digits followed by
  // the clock's tick 0x1234ABCD written in hex.
  EXPECT_TRUE(std::regex_match(
      target, std::regex(R"(/loginpopupad\.aspx\?uid=%E5%BC%A0%E4%B8%89&s=[0-9A-F]{16}1234ABCD)")))
      << target;
  ASSERT_TRUE(app_.WaitFor([&] { return !receiver->documents.empty(); }));
  EXPECT_EQ(receiver->documents[0], "[]");
}

TEST_F(PopupAdvertTest, AFailedRequestPostsNothing) {
  PointWebHostAt(ClosedPort());
  auto receiver = app_.Open<Receiver>();
  ASSERT_TRUE(receiver);
  {
    PopupAdvertFetcher fetcher(receiver->Handle(), "demo", clock_);
    ASSERT_TRUE(app_.WaitFor([&] { return fetcher.Done(); }));
    // A refused connection gives a non-zero status.
    EXPECT_NE(fetcher.Status(), 0);
  }
  QCoreApplication::processEvents();  // a post would have been queued before Done
  EXPECT_TRUE(receiver->ids.empty());
}

TEST_F(PopupAdvertTest, AMainWindowThatClosesFirstLosesTheAnswerSafely) {
  httplib::Server http;
  std::mutex mutex;
  std::condition_variable released;
  bool asked = false;
  bool release = false;
  http.Get("/loginpopupad.aspx", [&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock lock(mutex);
    asked = true;
    // The handler holds its answer until the test releases it, for at most 10 s, so the window can
    // close while the request is still out.
    released.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    response.set_content(R"([{"title":"T","Content":"C"}])", "application/json");
  });
  const int port = http.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { http.listen_after_bind(); });
  ASSERT_TRUE(app_.WaitFor([&] { return http.is_running(); }));
  PointWebHostAt(static_cast<uint16_t>(port));

  auto receiver = app_.Open<Receiver>();
  ASSERT_TRUE(receiver);
  auto fetcher = std::make_unique<PopupAdvertFetcher>(receiver->Handle(), "demo", clock_);
  ASSERT_TRUE(app_.WaitFor([&] {
    std::lock_guard lock(mutex);
    return asked;
  }));
  receiver->CloseNow(0);  // the main window goes while the request is out
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  fetcher.reset();  // joins
  QCoreApplication::processEvents();
  // The closed window records no message.
  EXPECT_TRUE(receiver->ids.empty());
  // The handler was released above, so stopping the server lets its thread finish and join.
  http.stop();
  serving.join();
}

}  // namespace
}  // namespace popups

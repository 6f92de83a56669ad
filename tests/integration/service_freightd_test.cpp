// The client library against a real freightd on loopback sockets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <variant>

#include "deployment/settings.h"
#include "freight_service.h"
#include "service/zav_base_client.h"
#include "support/isolation.h"
#include "support/loopback_service.h"
#include "support/loopback_session.h"
#include "support/wait.h"

namespace {

using service::ZavBaseClient;

// The build folder: from the environment, else two levels above this test program.
std::filesystem::path BuildDir() {
  // When the environment gives no folder, the fallback uses /proc/self/exe (Linux only). The first
  // parent_path drops the program name and the next two climb the two folders.
  const auto dir = testsupport::BinaryDir();
  if (!dir.empty()) return dir;
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path();
}

// Keeps every message the client passes on to its windows.
class Recorder : public sotp::ZavClientHandler {
 public:
  // Keeps a copy of every message under the mutex; the list only grows until Clear.
  void ResponseArrived(const sotp::CPPSotp2& message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
  }
  // Returns copies of the call items with this sign, in arrival order. Tests can index them or
  // take back() without holding the lock.
  std::vector<sotp::CPPSotp2> Calls(int32_t sign) const {
    std::lock_guard lock(mutex_);
    std::vector<sotp::CPPSotp2> found;
    for (const auto& m : messages_)
      if (m.IsCallItem() && m.SignOf() == sign) found.push_back(m);
    return found;
  }
  size_t Count(int32_t sign) const { return Calls(sign).size(); }
  // Only active items that carry a result are checked; an active message without one never
  // matches.
  bool SawActive(int32_t result) const {
    std::lock_guard lock(mutex_);
    for (const auto& m : messages_)
      if (m.IsActiveItem() && m.CarriesResult() && m.ResultCode() == result) return true;
    return false;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<sotp::CPPSotp2> messages_;
};

// One client of the service with its recorder.
struct Peer {
  // recorder is declared before client, so it is built in time to be registered here. It is
  // destroyed after the client, which the destructor halts first.
  explicit Peer(uint16_t port) : client(Options(port)) {
    client.SetAppName(service::kApplicationName);
    client.RegisterHandler(&recorder);
    client.BeginConnecting();
  }
  ~Peer() {
    // Halting before unregistering keeps responses away from the recorder once it is detached.
    client.Halt();
    client.UnregisterHandler(&recorder);
  }
  static sotp::SessionOptions Options(uint16_t port) {
    sotp::SessionOptions o = testsupport::LoopbackSessionOptions(port);
    o.task_spacing = std::chrono::milliseconds(100);
    return o;
  }
  // Logs in (on the open session, or on the next one); the login response's result code.
  int Login(const std::string& account, const std::string& password) {
    // The sign-1 count is taken before starting, so only a newer response ends the wait. If the
    // wait times out, the code of an earlier login comes back, or -999 if no login response was
    // ever recorded.
    const size_t before = recorder.Count(1);
    client.Session().Start({account, password, "test-machine"});
    EXPECT_TRUE(testsupport::WaitFor([&] { return recorder.Count(1) > before; }));
    const auto logins = recorder.Calls(1);
    return logins.empty() ? -999 : logins.back().ResultCode();
  }
  Recorder recorder;
  ZavBaseClient client;
};

class FreightdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config = testsupport::LoopbackServiceConfig();
    // A fixed seed and node name make the stored data and the freightctl listing predictable.
    config.seed = 7;
    config.node_name = "北京一号";
    StartService();
  }
  void TearDown() override { service->Stop(); }
  // The bound ports are saved into config, so a later StartService reuses them and connected
  // clients can find the service again.
  void StartService() {
    service = std::make_unique<freightd::FreightService>(config);
    ports = service->Start();
    config.port = ports.tcp;  // a restart comes back on the same ports
    config.echo_port = ports.udp;
    config.http_port = ports.http;
  }
  // Reads the token afresh and uses ports.admin as it is now; the admin port is not saved into
  // config. A transport failure or any status other than 200 gives the text "failed".
  std::string AdminPost(const std::string& path, const httplib::Params& params) {
    std::ifstream token_file(config.data_dir / "admin.token");
    std::string token;
    std::getline(token_file, token);
    httplib::Client admin("127.0.0.1", ports.admin);
    auto result = admin.Post(path.c_str(), {{"X-Admin-Token", token}}, params);
    return result && result->status == 200 ? result->body : std::string("failed");
  }

  freightd::ServiceConfig config;
  std::unique_ptr<freightd::FreightService> service;
  freightd::ListeningPorts ports;
};

TEST_F(FreightdTest, LoginResultCodesAndTheStoredProfile) {
  const struct {
    const char* account;
    const char* password;
    int result;
  } cases[] = {
      {"demo", "wrong", 11}, {"nobody", "demo", 11}, {"locked", "locked", 12}, {"expired", "expired", -1}};
  for (const auto& c : cases) {
    // Each case gets a new peer, destroyed and halted at the end of the iteration, so one refusal
    // cannot affect the next.
    Peer peer(ports.tcp);
    EXPECT_EQ(peer.Login(c.account, c.password), c.result) << c.account;
    EXPECT_FALSE(peer.client.LoggedIn());
    EXPECT_EQ(peer.client.Account(), "");  // refused logins leave the profile alone
  }
  {
    Peer expired(ports.tcp);
    ASSERT_EQ(expired.Login("expired", "expired"), -1);
    // The expired account's refusal carries a non-empty Message text.
    EXPECT_FALSE(expired.recorder.Calls(1).back().ReadText("Message").empty());
  }

  Peer demo(ports.tcp);
  ASSERT_EQ(demo.Login("demo", "demo"), 0);
  EXPECT_TRUE(demo.client.LoggedIn());
  const auto profile = demo.client.Profile();
  EXPECT_EQ(profile.account, "demo");
  EXPECT_GT(profile.user_id, 0);
  EXPECT_EQ(profile.default_city, "北京");
  EXPECT_EQ(profile.user_type, "000");
  EXPECT_EQ(profile.gender, "男");
  EXPECT_EQ(profile.local_keyword_list, "地方特色关键字|钢材$煤炭$化肥$");
  EXPECT_EQ(profile.client_ip, "127.0.0.1");
  // The client reports a 30 publish interval for this account after login.
  EXPECT_EQ(demo.client.GetPublishInterval(), 30);

  // An account that refuses a second session answers 10 while the first is logged in.
  Peer first(ports.tcp), second(ports.tcp);
  // first and second both stay in scope, so first is still logged in when second tries.
  ASSERT_EQ(first.Login("single", "single"), 0);
  EXPECT_EQ(second.Login("single", "single"), 10);

  // A second login of an ordinary account tells the older session.
  Peer again(ports.tcp);
  ASSERT_EQ(again.Login("demo", "demo"), 0);
  // The earlier demo peer gets exactly one sign-14 call when the same account logs in again.
  EXPECT_TRUE(testsupport::WaitFor([&] { return demo.recorder.Count(14) == 1; }));
}

TEST_F(FreightdTest, CityFeedCountFirstPageAndSecondPage) {
  Peer peer(ports.tcp);
  ASSERT_EQ(peer.Login("demo", "demo"), 0);
  // Entering a city brings one sign-3 count and a first page of 30 sign-2 notices.
  ASSERT_TRUE(peer.client.CityChange("石家庄", 0));
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return peer.recorder.Count(3) == 1 && peer.recorder.Count(2) == 30; }));
  const int count = peer.recorder.Calls(3).front().ReadInt("MsgCount");
  // The count equals notices_per_city, so every seeded notice of this city is counted.
  EXPECT_EQ(count, config.notices_per_city);

  auto page = peer.recorder.Calls(2);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(page[i].ReadInt("LineNum"), i);
    EXPECT_EQ(page[i].ReadInt("CityID"), 311);
    EXPECT_FALSE(page[i].ReadText("Message").empty());
    if (i > 0) {
      EXPECT_LT(page[i].ReadInt("GlobalID"), page[i - 1].ReadInt("GlobalID")) << "newest first";
    }
  }
  // The same city again sends nothing; page 2 brings the rest.
  EXPECT_TRUE(peer.client.CityChange("石家庄", 0));
  // Page 2 brings the rest, numbered on from 30. With a count of 45, it adds 15 lines numbered 30
  // to 44, while the sign-3 count stays at 1.
  ASSERT_TRUE(peer.client.GetHistoryMsg(2));
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(2) == static_cast<size_t>(count); }));
  page = peer.recorder.Calls(2);
  EXPECT_EQ(peer.recorder.Count(3), 1u);
  EXPECT_EQ(page[30].ReadInt("LineNum"), 30);
  EXPECT_EQ(page.back().ReadInt("LineNum"), count - 1);
}

TEST_F(FreightdTest, SearchKeepsToItsCitiesAndKeywords) {
  Peer peer(ports.tcp);
  ASSERT_EQ(peer.Login("demo", "demo"), 0);
  // Cities joined by ',' and keywords joined by '|' each match any: every result is in city 10 or
  // 311 and holds either word.
  ASSERT_TRUE(peer.client.SearchMsg("北京,石家庄", "钢材|煤炭", "", 0));
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(6) == 1; }));
  const int count = peer.recorder.Calls(6).front().ReadInt("MsgCount");
  ASSERT_GT(count, 0);
  // Only the first page of at most 30 results arrives, so the wait target is min(count, 30).
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(11) == std::min<size_t>(count, 30); }));
  for (const auto& m : peer.recorder.Calls(11)) {
    const int city = m.ReadInt("CityID");
    EXPECT_TRUE(city == 10 || city == 311) << city;
    const std::string text = m.ReadText("Message");
    EXPECT_TRUE(text.find("钢材") != std::string::npos || text.find("煤炭") != std::string::npos) << text;
  }
  // "+" asks for every word at once.
  peer.recorder.Clear();
  // With '+', both words must appear. Every result also carries TypeID 1, matching the last
  // argument.
  ASSERT_TRUE(peer.client.SearchMsg("北京", "", "钢材+9.6米", 1));
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(6) == 1; }));
  const int narrow = peer.recorder.Calls(6).front().ReadInt("MsgCount");
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(11) == std::min<size_t>(narrow, 30); }));
  for (const auto& m : peer.recorder.Calls(11)) {
    const std::string text = m.ReadText("Message");
    EXPECT_NE(text.find("钢材"), std::string::npos);
    EXPECT_NE(text.find("9.6米"), std::string::npos);
    EXPECT_EQ(m.ReadInt("TypeID"), 1);
  }
}

TEST_F(FreightdTest, PublishIsPacedAndPushedLiveToWatchersAndSearchers) {
  Peer watcher(ports.tcp), searcher(ports.tcp), publisher(ports.tcp);
  ASSERT_EQ(watcher.Login("demo", "demo"), 0);
  // A province-level searcher of 河北 may search 北京; a city-level one of 石家庄 may not.
  ASSERT_EQ(searcher.Login("hebei", "hebei"), 0);
  // sjz publishes while demo watches 北京 and hebei searches 北京 for a keyword only the new notice
  // holds.
  ASSERT_EQ(publisher.Login("sjz", "sjz"), 0);
  ASSERT_TRUE(watcher.client.CityChange("北京", 0));
  ASSERT_TRUE(searcher.client.SearchMsg("北京", "独一无二的货", "", 0));
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return watcher.recorder.Count(3) == 1 && searcher.recorder.Count(6) == 1; }));

  // The publisher gets sign 7 with code 0. The watcher then gets a sign-10 live notice and the
  // searcher a sign-12 one.
  ASSERT_TRUE(publisher.client.LogisticInfoSend(1, "北京", "石家庄", "独一无二的货20吨", "13800001111"));
  ASSERT_TRUE(testsupport::WaitFor([&] { return publisher.recorder.Count(7) == 1; }));
  EXPECT_EQ(publisher.recorder.Calls(7).front().ResultCode(), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return watcher.recorder.Count(10) == 1; }));
  const auto live = watcher.recorder.Calls(10).front();
  EXPECT_EQ(live.ReadText("Message"), "独一无二的货20吨");
  // FromCity carries the third argument of the send, while the watcher of the second argument's
  // city receives it.
  EXPECT_EQ(live.ReadText("FromCity"), "石家庄");
  EXPECT_EQ(live.ReadText("Phone"), "13800001111");
  ASSERT_TRUE(testsupport::WaitFor([&] { return searcher.recorder.Count(12) == 1; }));

  // The client paces itself; the service refuses what comes too soon anyway.
  EXPECT_FALSE(publisher.client.CanPublishNow());
  // The client's own pacing refuses this send, so nothing goes out. The ReSend goes out, and the
  // service answers it with sign 8 and code 3.
  EXPECT_FALSE(publisher.client.LogisticInfoSend(1, "北京", "石家庄", "再来一条", "13800001111"));
  ASSERT_TRUE(publisher.client.LogisticInfoReSend(1, "北京", "石家庄", "再来一条", "13800001111"));
  ASSERT_TRUE(testsupport::WaitFor([&] { return publisher.recorder.Count(8) == 1; }));
  EXPECT_EQ(publisher.recorder.Calls(8).front().ResultCode(), 3);

  Peer tester(ports.tcp), busy(ports.tcp);
  ASSERT_EQ(tester.Login("tester", "tester"), 0);
  ASSERT_TRUE(tester.client.LogisticInfoSend(2, "北京", "天津", "9.6米高栏", "139"));
  ASSERT_TRUE(testsupport::WaitFor([&] { return tester.recorder.Count(7) == 1; }));
  // The tester account's publication is answered with code 1 instead of 0.
  EXPECT_EQ(tester.recorder.Calls(7).front().ResultCode(), 1);
  ASSERT_EQ(busy.Login("busy", "busy"), 0);
  // Two back-to-back republications from busy: the first is answered 0, the second 2.
  ASSERT_TRUE(busy.client.LogisticInfoReSend(2, "北京", "天津", "第一条", "139"));
  ASSERT_TRUE(busy.client.LogisticInfoReSend(2, "北京", "天津", "第二条", "139"));
  ASSERT_TRUE(testsupport::WaitFor([&] { return busy.recorder.Count(8) == 2; }));
  EXPECT_EQ(busy.recorder.Calls(8)[0].ResultCode(), 0);
  EXPECT_EQ(busy.recorder.Calls(8)[1].ResultCode(), 2);
  // The accepted re-publication reaches the city's watcher as a live notice too.
  ASSERT_TRUE(testsupport::WaitFor([&] { return watcher.recorder.Count(10) >= 2; }));
  // (behind the publisher's signature, which this account has)
  EXPECT_THAT(watcher.recorder.Calls(10)[1].ReadText("Message"), ::testing::EndsWith(" 第一条"));
}

TEST_F(FreightdTest, KeepAliveIsAnswered) {
  Peer peer(ports.tcp);
  // A 1 s keep-alive interval makes an active exchange come quickly; the service must answer it
  // with result 0.
  peer.client.SetKeepAliveInterval(std::chrono::seconds(1));
  ASSERT_EQ(peer.Login("demo", "demo"), 0);
  EXPECT_TRUE(testsupport::WaitFor([&] { return peer.recorder.SawActive(0); }));
}

TEST_F(FreightdTest, RestartedServiceIsReconnectedAndLoggedInAgain) {
  Peer peer(ports.tcp);
  ASSERT_EQ(peer.Login("demo", "demo"), 0);
  ASSERT_TRUE(peer.client.CityChange("北京", 0));
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(3) == 1; }));

  std::atomic<int> logged_in{0};
  // The subscription lives in events; only LoggedIn events are counted.
  service::SessionSubscription events = peer.client.Session().Subscribe([&](const service::SessionEvent& e) {
    if (std::holds_alternative<service::LoggedIn>(e)) ++logged_in;
  });
  service->Stop();
  ASSERT_TRUE(testsupport::WaitFor([&] { return !peer.client.LoggedIn(); }));
  // The service comes back on the saved ports, so the client reconnects to the same address.
  StartService();
  // The client logs in by itself; the handlers see only the login response.
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(1) == 2; }, std::chrono::seconds(20)));
  EXPECT_EQ(peer.recorder.Calls(1).back().ResultCode(), 0);
  EXPECT_TRUE(peer.client.LoggedIn());
  // Exactly one, because the first login happened before Subscribe.
  EXPECT_EQ(logged_in.load(), 1);  // the windows hear of the re-login
  // The watched city was forgotten with the connection: the same city goes out again.
  ASSERT_TRUE(peer.client.CityChange("北京", 0));
  EXPECT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(3) == 2; }));
}

TEST_F(FreightdTest, OperatorPushesReachTheAccountAndSessionsAreListed) {
  Peer peer(ports.tcp);
  ASSERT_EQ(peer.Login("demo", "demo"), 0);
  ASSERT_TRUE(peer.client.CityChange("北京", 0));
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(3) == 1; }));

  // /offline answers "1\n", and the account's session gets a sign-15 call carrying the given
  // reason.
  EXPECT_EQ(AdminPost("/offline", {{"account", "demo"}, {"reason", "账号在别处登录"}}), "1\n");
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(15) == 1; }));
  EXPECT_EQ(peer.recorder.Calls(15).front().ReadText("Reason"), "账号在别处登录");

  // /notice answers "1\n" and reaches the session as a sign-16 call with the content.
  EXPECT_EQ(AdminPost("/notice", {{"title", "通知"}, {"content", "系统维护"}}), "1\n");
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(16) == 1; }));
  EXPECT_EQ(peer.recorder.Calls(16).front().ReadText("Content"), "系统维护");

  // An operator publication for 北京 reaches the watcher of that city as a sign-10 live notice.
  EXPECT_NE(AdminPost("/publish", {{"city", "北京"}, {"text", "后台发布的信息"}}), "failed");
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.recorder.Count(10) == 1; }));

  // freightctl lists the open session with its account, watched city and node.
  const auto ctl = BuildDir() / "server" / "freightctl";
  // Runs the freightctl from the build folder against the same data folder. The expected line is
  // account, watched city and node name, separated by tabs.
  const std::string command = ctl.string() + " --data " + config.data_dir.string() + " sessions";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose gives 0 only when freightctl exited with status 0.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_NE(output.find("demo\t北京\t北京一号\n"), std::string::npos) << output;

  // Without the token the admin endpoint refuses.
  httplib::Client stranger("127.0.0.1", ports.admin);
  // An admin request without the token header is refused with 403.
  auto refused = stranger.Post("/kick", httplib::Params{{"account", "demo"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
}

}  // namespace

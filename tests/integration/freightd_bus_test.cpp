// Several freightd nodes sharing one NATS server: live pushes reach the sessions of every node,
// and a login on one node ends the account's older session on another. Sharing one PostgreSQL
// database too, every node lists the sessions of all, and an account that allows one session is
// refused on every node.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>

#include "bus/live_subjects.h"
#include "demo_data.h"
#include "deployment/settings.h"
#include "freight_service.h"
#include "sotp/call_table.h"
#include "sotp/frame.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "storage/postgres_cluster.h"
#include "support/loopback_connect.h"
#include "support/loopback_service.h"
#include "support/wait.h"

extern char** environ;

namespace {

using freightd::LiveSubject;

TEST(LiveSubjects, ReadBackWhatTheyCarry) {
  struct Case {
    std::string subject;
    LiveSubject::Kind kind;
    int32_t city_id;
    std::string account, session_id;
  };
  // Account names with dots, wildcards and spaces must not add tokens to a subject.
  const Case cases[] = {
      {freightd::CityNoticeSubject(571), LiveSubject::Kind::kCityNotice, 571, "", ""},
      {freightd::AccountPushSubject("demo", false), LiveSubject::Kind::kAccountPush, 0, "demo", ""},
      {freightd::AccountPushSubject("a.b >*", true), LiveSubject::Kind::kAccountLogout, 0, "a.b >*", ""},
      {freightd::AccountKickSubject("张三", "0A1B"), LiveSubject::Kind::kAccountKick, 0, "张三", "0A1B"},
      {freightd::EveryoneSubject(), LiveSubject::Kind::kEveryone, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    EXPECT_EQ(c.subject.find_first_of(" *>", 0), std::string::npos);
    const auto parsed = freightd::ParseLiveSubject(c.subject);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, c.kind);
    EXPECT_EQ(parsed->city_id, c.city_id);
    EXPECT_EQ(parsed->account, c.account);
    EXPECT_EQ(parsed->session_id, c.session_id);
  }
  for (const std::string foreign :
       {"other.live.city.1", "freightd.live.city.x", "freightd.live.city.0", "freightd.live.city.1.2",
        "freightd.live.account.6g.push", "freightd.live.account.616.push", "freightd.live.account.61.drop",
        "freightd.live.account.61.kick", "freightd.live"}) {
    EXPECT_FALSE(freightd::ParseLiveSubject(foreign)) << foreign;
  }
}

uint16_t FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// A throw-away nats-server on a free loopback port, stopped with the test.
class NatsServer {
 public:
  NatsServer() : port_(FreeLoopbackPort()) {
    const std::string port = std::to_string(port_);
    const char* argv[] = {"nats-server", "-a", "127.0.0.1", "-p", port.c_str(), nullptr};
    if (posix_spawnp(&pid_, "nats-server", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = 0;
  }
  ~NatsServer() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // Ready when this server (still running) greets on its port: the free port may have been taken
  // by another process before the server bound it, and that one must not pass for a NATS server.
  bool Ready() const {
    return pid_ != 0 && testsupport::WaitFor([this] {
             if (waitpid(pid_, nullptr, WNOHANG) == pid_) return true;  // ended: not ready, see below
             const int fd = testsupport::ConnectFrom("127.0.0.1", port_);
             if (fd < 0) return false;
             timeval timeout{1, 0};
             setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
             char greeting[5] = {};
             const bool nats =
                 recv(fd, greeting, sizeof greeting, MSG_WAITALL) == 5 && std::string(greeting, 5) == "INFO ";
             close(fd);
             return nats;
           }) &&
           kill(pid_, 0) == 0;
  }
  std::string Url() const { return "nats://127.0.0.1:" + std::to_string(port_); }

 private:
  uint16_t port_;
  pid_t pid_ = 0;
};

// A blocking SOTP client: logs in, watches a city, publishes and reads what is pushed.
class Client {
 public:
  explicit Client(uint16_t port) : key_(deployment::Current().transport_key), reader_(key_) {
    fd_ = testsupport::ConnectFrom("127.0.0.1", port);
    timeval timeout{0, 200 * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SendText(table_.BuildSessionRequest(sotp::kSessionOpen, "Rozozedar", 1));
    if (auto opened = Await([](const sotp::CPPSotp2& m) { return m.IsOpenItem(); }))
      table_.SetSessionId(opened->SessionIdOf());
  }
  ~Client() { close(fd_); }

  bool Login(const std::string& account, const std::string& password) {
    return LoginResult(account, password) == sotp::kResultOk;
  }
  // The login's result code; kNoAnswer when none arrives.
  static constexpr int kNoAnswer = -1000;
  int LoginResult(const std::string& account, const std::string& password) {
    Call(sotp::kSignLogin, "AccRegister",
         {sotp::zavParameter::Text("Account", account), sotp::zavParameter::Text("Password", password)});
    auto reply = AwaitSign(sotp::kSignLogin);
    return reply ? reply->ResultCode() : kNoAnswer;
  }
  bool Watch(const std::string& city) {
    Call(sotp::kSignCityChange, "CityChange",
         {sotp::zavParameter::Int("CityID", 0), sotp::zavParameter::Int("Type", 0),
          sotp::zavParameter::Text("City", city)});
    return AwaitSign(sotp::kSignCityChange) != nullptr;
  }
  bool Publish(const std::string& city, const std::string& text) {
    Call(sotp::kSignPublish, "LogisticInfoSend",
         {sotp::zavParameter::Int("Type", 1), sotp::zavParameter::Int("CityID", 0),
          sotp::zavParameter::Text("SendToCity", city), sotp::zavParameter::Text("StartCity", city),
          sotp::zavParameter::Text("Msg", text), sotp::zavParameter::Text("Tel", "13800000000")});
    auto reply = AwaitSign(sotp::kSignPublish);
    return reply && reply->ResultCode() == sotp::kResultOk;
  }
  // True when a live notice of the watched city with this text arrives.
  bool ReceivesNotice(const std::string& text) {
    return Await([&](const sotp::CPPSotp2& m) {
             return m.SignOf() == sotp::kSignLiveCityNotice && m.ReadText("Message") == text;
           }) != nullptr;
  }
  // True when a notice of the watched city's first page with this text arrives.
  bool PageHas(const std::string& text) {
    return Await([&](const sotp::CPPSotp2& m) {
             return m.SignOf() == sotp::kSignNotice && m.ReadText("Message") == text;
           }) != nullptr;
  }
  // The text of the next live notice of the watched city; empty when none arrives.
  std::string NextNoticeText() {
    auto m = AwaitSign(sotp::kSignLiveCityNotice);
    return m ? m->ReadText("Message") : std::string();
  }
  std::shared_ptr<sotp::CPPSotp2> AwaitSign(int32_t sign) {
    return Await([sign](const sotp::CPPSotp2& m) { return m.SignOf() == sign; });
  }
  // The sign of the first of these that arrives; 0 when none does.
  int32_t FirstOf(int32_t one, int32_t other) {
    auto m = Await([&](const sotp::CPPSotp2& m) { return m.SignOf() == one || m.SignOf() == other; });
    return m ? m->SignOf() : 0;
  }

 private:
  void SendText(const std::string& plaintext) {
    const std::string frame = sotp::EncodeFrame(plaintext, key_);
    send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
  }
  void Call(int32_t sign, const std::string& operation, std::initializer_list<sotp::zavParameter> params) {
    sotp::zavParameterMap map;
    for (const auto& p : params) map.Insert(p);
    SendText(table_.BuildCallRequestWith(++call_id_, sign, operation, map));
  }
  // Reads messages until one satisfies `wanted`, skipping the others, for up to ten seconds.
  std::shared_ptr<sotp::CPPSotp2> Await(const std::function<bool(const sotp::CPPSotp2&)>& wanted) {
    std::shared_ptr<sotp::CPPSotp2> found;
    testsupport::WaitFor([&] {
      std::string plaintext;
      while (reader_.Next(&plaintext) == sotp::FrameReader::Status::kMessage) {
        auto m = std::make_shared<sotp::CPPSotp2>();
        if (m->Parse(plaintext) && wanted(*m)) {
          found = m;
          return true;
        }
      }
      char buffer[4096];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) reader_.Feed(buffer, static_cast<size_t>(n));
      return false;
    });
    return found;
  }

  std::string key_;
  sotp::FrameReader reader_;
  sotp::SotpCallTable2 table_;
  int fd_ = -1;
  int32_t call_id_ = 1;
};

std::string AdminToken(const std::filesystem::path& data_dir) {
  std::ifstream token_file(data_dir / "admin.token");
  std::string token;
  std::getline(token_file, token);
  return token;
}

class FreightdBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nats_.Ready()) << "nats-server did not start (scripts/install-deps.sh installs it)";
    for (auto& node : nodes_) {
      auto config = testsupport::LoopbackServiceConfig();
      config.data_dir /= "node" + std::to_string(configs_.size() + 1);  // a store of its own
      config.bus_url = nats_.Url();
      configs_.push_back(config);
      node = std::make_unique<freightd::FreightService>(config);
      node->Start();
    }
  }
  void TearDown() override {
    for (auto& node : nodes_)
      if (node) node->Stop();
  }
  uint16_t Port(int node) const { return nodes_[node]->Ports().tcp; }
  // A POST to the admin endpoint of a node; its answer, or "failed".
  std::string AdminPost(int node, const std::string& path, const httplib::Params& params) {
    httplib::Client admin("127.0.0.1", nodes_[node]->Ports().admin);
    auto result = admin.Post(path.c_str(), {{"X-Admin-Token", AdminToken(configs_[node].data_dir)}}, params);
    return result && result->status == 200 ? result->body : "failed";
  }

  NatsServer nats_;
  std::vector<freightd::ServiceConfig> configs_;
  std::unique_ptr<freightd::FreightService> nodes_[3];
};

TEST_F(FreightdBus, NoticePublishedOnOneNodeReachesWatchersOfEveryNode) {
  const std::string city = freightd::DemoCities().front().name;
  // A watcher on each node, the publisher's own node included.
  Client watchers[] = {Client(Port(0)), Client(Port(1)), Client(Port(2))};
  const char* accounts[][2] = {{"pub2", "publisher2"}, {"pub3", "publisher3"}, {"pub4", "publisher4"}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(watchers[i].Login(accounts[i][0], accounts[i][1]));
    ASSERT_TRUE(watchers[i].Watch(city));
  }
  Client publisher(Port(0));
  ASSERT_TRUE(publisher.Login("pub1", "publisher1"));
  ASSERT_TRUE(publisher.Publish(city, "冷链车 三节点 测试"));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(watchers[i].ReceivesNotice("冷链车 三节点 测试")) << "node " << i;
  // Each notice once: the publisher's node does not get its own message back from the bus.
  ASSERT_TRUE(publisher.Publish(city, "第二条"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(watchers[i].NextNoticeText(), "第二条") << "node " << i;
}

TEST_F(FreightdBus, LoginOnAnotherNodeEndsTheOlderSession) {
  Client first(Port(0));
  ASSERT_TRUE(first.Login("demo", "demo"));
  Client second(Port(2));
  ASSERT_TRUE(second.Login("demo", "demo"));
  EXPECT_NE(first.AwaitSign(sotp::kSignKicked), nullptr) << "the session on the first node was not told";
  // The older session is logged out: it may no longer publish.
  EXPECT_FALSE(first.Publish(freightd::DemoCities().front().name, "已下线的会话"));
}

TEST_F(FreightdBus, OperatorPushesOnOneNodeReachSessionsOfOtherNodes) {
  Client demo(Port(1));
  ASSERT_TRUE(demo.Login("demo", "demo"));
  Client other(Port(2));
  ASSERT_TRUE(other.Login("pub2", "publisher2"));

  EXPECT_NE(AdminPost(0, "/notice", {{"title", "通知"}, {"content", "系统维护"}}), "failed");
  EXPECT_NE(demo.AwaitSign(sotp::kSignServiceNotice), nullptr);
  EXPECT_NE(other.AwaitSign(sotp::kSignServiceNotice), nullptr);

  EXPECT_NE(AdminPost(0, "/offline", {{"account", "demo"}, {"reason", "账号在别处登录"}}), "failed");
  EXPECT_NE(demo.AwaitSign(sotp::kSignOfflineOrder), nullptr);
  // Only the named account is sent offline: the other one sees the next service notice first.
  EXPECT_NE(AdminPost(0, "/notice", {{"title", "通知"}, {"content", "之后的通知"}}), "failed");
  EXPECT_EQ(other.FirstOf(sotp::kSignOfflineOrder, sotp::kSignServiceNotice), sotp::kSignServiceNotice);
}

// Three nodes on one PostgreSQL database and one bus.
class FreightdBusAndPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* cluster = testsupport::PostgresCluster::Shared();
    if (cluster == nullptr) GTEST_SKIP() << "PostgreSQL is not installed";
    ASSERT_TRUE(nats_.Ready());
    const std::string database = cluster->CreateDatabase();
    for (int i = 0; i < 3; ++i) {
      auto config = testsupport::LoopbackServiceConfig();
      config.data_dir /= "node" + std::to_string(i + 1);
      config.store = database;
      config.bus_url = nats_.Url();
      configs_.push_back(config);
      nodes_[i] = std::make_unique<freightd::FreightService>(config);
      nodes_[i]->Start();
    }
  }
  void TearDown() override {
    for (auto& node : nodes_)
      if (node) node->Stop();
  }
  uint16_t Port(int node) const { return nodes_[node]->Ports().tcp; }
  // The node's name by default: this host's name and its SOTP port.
  std::string NodeName(int node) const {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return std::string(host) + ":" + std::to_string(Port(node));
  }
  std::string AdminGet(int node, const std::string& path) {
    httplib::Client admin("127.0.0.1", nodes_[node]->Ports().admin);
    auto result = admin.Get(path.c_str(), {{"X-Admin-Token", AdminToken(configs_[node].data_dir)}});
    return result && result->status == 200 ? result->body : "failed";
  }

  NatsServer nats_;
  std::vector<freightd::ServiceConfig> configs_;
  std::unique_ptr<freightd::FreightService> nodes_[3];
};

// What one node stores and pushes, the others push too, and a node stopped and started again
// still has it.
TEST_F(FreightdBusAndPostgres, NodesShareOneStoreAndOneBus) {
  const std::string city = freightd::DemoCities().front().name;
  Client second(Port(1)), third(Port(2));
  ASSERT_TRUE(second.Login("pub2", "publisher2"));
  ASSERT_TRUE(second.Watch(city));
  ASSERT_TRUE(third.Login("pub3", "publisher3"));
  ASSERT_TRUE(third.Watch(city));
  {
    Client publisher(Port(0));
    ASSERT_TRUE(publisher.Login("pub1", "publisher1"));
    ASSERT_TRUE(publisher.Publish(city, "共享库 三节点"));
  }
  EXPECT_TRUE(second.ReceivesNotice("共享库 三节点"));
  EXPECT_TRUE(third.ReceivesNotice("共享库 三节点"));

  // Stored once for all: a node that did not take the publication lists it.
  Client reader(Port(2));
  ASSERT_TRUE(reader.Login("demo", "demo"));
  ASSERT_TRUE(reader.Watch(city));
  EXPECT_TRUE(reader.PageHas("共享库 三节点"));

  nodes_[0]->Stop();
  nodes_[0] = std::make_unique<freightd::FreightService>(configs_[0]);
  nodes_[0]->Start();
  Client again(Port(0));
  ASSERT_TRUE(again.Login("hebei", "hebei"));
  ASSERT_TRUE(again.Watch(city));
  EXPECT_TRUE(again.PageHas("共享库 三节点"));
}

TEST_F(FreightdBusAndPostgres, EveryNodeListsTheSessionsOfAllNodes) {
  const std::string city = freightd::DemoCities().front().name;
  const std::string accounts[][2] = {{"pub1", "publisher1"}, {"pub2", "publisher2"}, {"pub3", "publisher3"}};
  Client clients[] = {Client(Port(0)), Client(Port(1)), Client(Port(2))};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(clients[i].Login(accounts[i][0], accounts[i][1]));
    ASSERT_TRUE(clients[i].Watch(city));
  }
  for (int node = 0; node < 3; ++node) {
    const std::string listing = AdminGet(node, "/sessions");
    for (int i = 0; i < 3; ++i)
      EXPECT_NE(listing.find(accounts[i][0] + "\t" + city + "\t" + NodeName(i) + "\n"), std::string::npos)
          << "node " << node << " lists:\n"
          << listing;
  }
  // A node that stops takes its sessions out of the listings.
  nodes_[2]->Stop();
  const std::string listing = AdminGet(0, "/sessions");
  EXPECT_EQ(listing.find("pub3"), std::string::npos) << listing;
  EXPECT_NE(listing.find("pub2"), std::string::npos) << listing;
}

TEST_F(FreightdBusAndPostgres, AnAccountOfOneSessionIsRefusedOnEveryNode) {
  {
    Client first(Port(0));
    ASSERT_EQ(first.LoginResult("single", "single"), sotp::kResultOk);
    for (int node : {1, 2}) {
      Client other(Port(node));
      EXPECT_EQ(other.LoginResult("single", "single"), sotp::kResultAlreadyLoggedIn) << "node " << node;
    }
  }
  // Its session ended with the connection: the account logs in on another node.
  EXPECT_TRUE(testsupport::WaitFor([&] {
    Client again(Port(1));
    return again.LoginResult("single", "single") == sotp::kResultOk;
  }));
}

}  // namespace

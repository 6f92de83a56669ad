// freightd itself on a PostgreSQL store: the program started with --store on loopback serves the
// demo account's login and a publication, and a node killed outright and started again has lost
// nothing that was stored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "postgres_cluster.h"
#include "postgres_store.h"
#include "service/zav_base_client.h"
#include "support/isolation.h"
#include "support/loopback_session.h"
#include "support/wait.h"

namespace {

// Keeps the calls a client passes on to its windows.
class Recorder : public sotp::ZavClientHandler {
 public:
  void ResponseArrived(const sotp::CPPSotp2& message) override {
    std::lock_guard lock(mutex_);
    if (message.IsCallItem()) calls_.push_back(message);
  }
  std::vector<sotp::CPPSotp2> Calls(int32_t sign) const {
    std::lock_guard lock(mutex_);
    std::vector<sotp::CPPSotp2> found;
    for (const auto& m : calls_)
      if (m.SignOf() == sign) found.push_back(m);
    return found;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<sotp::CPPSotp2> calls_;
};

struct Peer {
  explicit Peer(uint16_t port) : client(testsupport::LoopbackSessionOptions(port)) {
    client.SetAppName(service::kApplicationName);
    client.RegisterHandler(&recorder);
    client.BeginConnecting();
  }
  ~Peer() {
    client.Halt();
    client.UnregisterHandler(&recorder);
  }
  int Login(const std::string& account, const std::string& password) {
    client.Session().Start({account, password, "test-machine"});
    if (!testsupport::WaitFor([&] { return !recorder.Calls(1).empty(); })) return -999;
    return recorder.Calls(1).back().ResultCode();
  }
  Recorder recorder;
  service::ZavBaseClient client;
};

// One freightd process; SIGKILL ends it without any chance to tidy up.
class Node {
 public:
  Node(const std::filesystem::path& data, const std::string& store) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    const std::string program = (testsupport::BinaryDir() / "server" / "freightd").string();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(out[1], 1);
      close(out[0]);
      execl(program.c_str(), program.c_str(), "--data", data.c_str(), "--store", store.c_str(), "--listen",
            "127.0.0.1", "--port", "0", "--echo-port", "0", "--http-port", "0", nullptr);
      _exit(127);
    }
    close(out[1]);
    output_ = fdopen(out[0], "r");
    // The first line names the ports: "listening tcp=… udp=… http=… admin=…".
    char line[256] = {};
    if (fgets(line, sizeof line, output_)) {
      std::smatch match;
      const std::string text = line;
      if (std::regex_search(text, match, std::regex("tcp=(\\d+)"))) tcp_port = std::stoi(match[1]);
    }
  }
  ~Node() { Kill(); }
  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (output_) fclose(output_);
    output_ = nullptr;
  }
  uint16_t tcp_port = 0;

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

TEST(FreightdOnPostgres, ServesLoginAndPublishAndLosesNothingWhenKilled) {
  auto* cluster = testsupport::PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL is not installed";
  const std::string store = cluster->CreateDatabase();
  const auto data = testsupport::MakeTempDir("node");
  const std::string text = "重启后仍在的货30吨";

  int64_t published = 0;
  {
    Node node(data, store);
    ASSERT_NE(node.tcp_port, 0) << "freightd did not start on " << store;
    Peer demo(node.tcp_port);
    ASSERT_EQ(demo.Login("demo", "demo"), 0);
    ASSERT_TRUE(demo.client.LogisticInfoSend(1, "北京", "石家庄", text, "13800001111"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !demo.recorder.Calls(7).empty(); }));
    ASSERT_EQ(demo.recorder.Calls(7).front().ResultCode(), 0);

    freightd::PostgresStore reader(store);
    published = reader.LatestId();
    // The client puts the publisher's name and number before the text.
    ASSERT_NE(reader.NoticeById(published)->message.find(text), std::string::npos);
    node.Kill();  // while the session is still open
  }

  // A fresh data folder: everything the node needs is in the database.
  Node restarted(testsupport::MakeTempDir("node"), store);
  ASSERT_NE(restarted.tcp_port, 0);
  Peer demo(restarted.tcp_port);
  ASSERT_EQ(demo.Login("demo", "demo"), 0);
  ASSERT_TRUE(demo.client.SearchMsg("北京,石家庄", "重启后仍在", "", 0));
  ASSERT_TRUE(testsupport::WaitFor([&] { return !demo.recorder.Calls(6).empty(); }));
  EXPECT_EQ(demo.recorder.Calls(6).front().ReadInt("MsgCount"), 1);
  ASSERT_TRUE(testsupport::WaitFor([&] { return !demo.recorder.Calls(11).empty(); }));
  EXPECT_NE(demo.recorder.Calls(11).front().ReadText("Message").find(text), std::string::npos);
  EXPECT_EQ(demo.recorder.Calls(11).front().ReadInt("GlobalID"), published);

  // Not seeded a second time: the newest notice is still the one published.
  freightd::PostgresStore reader(store);
  EXPECT_EQ(reader.LatestId(), published);
}

}  // namespace

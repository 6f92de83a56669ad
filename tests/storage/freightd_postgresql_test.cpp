// freightd itself on a PostgreSQL store: the program started with --store on loopback serves the
// demo account's login and a publication, a node killed outright and started again has lost
// nothing that was stored, and a crash report one node takes is the operator's on every node.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "postgres_cluster.h"
#include "service/zav_base_client.h"
#include "storage/postgres_store.h"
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
  // How long freightd may take to say it listens: room for a sanitizer build seeding a fresh store.
  static constexpr std::chrono::seconds kStartDeadline{90};

  Node(const std::filesystem::path& data, const std::string& store) : errors_(data / "freightd.stderr") {
    std::filesystem::create_directories(data);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string program = (testsupport::BinaryDir() / "server" / "freightd").string();
    const std::string errors = errors_.string();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(out[1], 1);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) dup2(err, 2);
      execl(program.c_str(), program.c_str(), "--data", data.c_str(), "--store", store.c_str(), "--listen",
            "127.0.0.1", "--port", "0", "--echo-port", "0", "--http-port", "0", nullptr);
      _exit(127);
    }
    close(out[1]);
    output_ = out[0];
    // The first line names the ports: "listening tcp=… udp=… http=… admin=…".
    const std::string line = FirstLine();
    std::smatch match;
    if (std::regex_search(line, match, std::regex("tcp=(\\d+).*http=(\\d+)"))) {
      tcp_port = std::stoi(match[1]);
      http_port = std::stoi(match[2]);
    } else {
      int status = 0;
      const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
      if (ended) pid_ = -1;
      start_failure = std::string("freightd gave no ports ") +
                      (ended ? "and ended with status " + std::to_string(status)
                             : "within " + std::to_string(kStartDeadline.count()) + " s") +
                      " (first line: \"" + line + "\"); its errors:\n" + Errors();
    }
  }
  ~Node() { Kill(); }
  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (output_ >= 0) close(output_);
    output_ = -1;
  }
  uint16_t tcp_port = 0, http_port = 0;
  std::string start_failure;  // why no ports were read, with what freightd wrote on stderr

 private:
  // Up to the first newline, the end of the output or the deadline, whichever comes first.
  std::string FirstLine() {
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{output_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || read(output_, &c, 1) != 1) break;
      line += c;
    }
    return line;
  }
  std::string Errors() const {
    std::ifstream in(errors_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path errors_;
  pid_t pid_ = -1;
  int output_ = -1;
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
    ASSERT_NE(node.tcp_port, 0) << node.start_failure;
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
  ASSERT_NE(restarted.tcp_port, 0) << restarted.start_failure;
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

// What freightctl, given these arguments, writes on its standard output.
std::string Freightctl(const std::string& arguments) {
  const std::string program = (testsupport::BinaryDir() / "server" / "freightctl").string();
  std::string output;
  FILE* pipe = ::popen((program + " " + arguments).c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

TEST(FreightdOnPostgres, ACrashReportTakenByOneNodeIsListedAndFetchedOnAnother) {
  auto* cluster = testsupport::PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL is not installed";
  const std::string store = cluster->CreateDatabase();
  const auto first_data = testsupport::MakeTempDir("first");
  const auto second_data = testsupport::MakeTempDir("second");
  Node first(first_data, store);
  Node second(second_data, store);
  ASSERT_NE(first.http_port, 0) << first.start_failure;
  ASSERT_NE(second.http_port, 0) << second.start_failure;

  std::string dump("MDMP\0\r\n", 7);
  for (uint32_t i = 0; i < 300'000; ++i) dump += static_cast<char>(i * 7919u % 256u);
  httplib::Client web("127.0.0.1", first.http_port);
  auto uploaded = web.Post("/report.ashx", httplib::MultipartFormDataItems{
                                               {"UserName", "demo", "", ""},
                                               {"dump", dump, "VOVuzozo.dmp", "application/octet-stream"}});
  ASSERT_TRUE(uploaded);
  ASSERT_EQ(uploaded->status, 200);

  const std::string listed = Freightctl("--data '" + second_data.string() + "' reports");
  std::smatch line;
  ASSERT_TRUE(std::regex_match(
      listed, line,
      std::regex("(\\d+-\\d+-VOVuzozo\\.dmp) " + std::to_string(dump.size()) + " bytes UserName=demo\n")))
      << listed;
  const auto saved = second_data / "saved.dmp";
  Freightctl("--data '" + second_data.string() + "' report --name " + line[1].str() + " --out '" +
             saved.string() + "'");
  std::ifstream in(saved, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_TRUE(bytes.str() == dump) << "the saved dump differs (" << bytes.str().size() << " bytes)";
  struct stat status {};
  ASSERT_EQ(::stat(saved.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // The store says which node took it.
  freightd::PostgresStore reader(store);
  ASSERT_EQ(reader.Reports().size(), 1u);
  EXPECT_TRUE(reader.Reports()[0].node.ends_with(":" + std::to_string(first.tcp_port)))
      << reader.Reports()[0].node;
}

}  // namespace

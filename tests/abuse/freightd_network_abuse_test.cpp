// What one peer may hold of freightd's connections, HTTP workers, crash-report store and disk.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "abuse_fixture.h"
#include "support/isolation.h"
#include "support/wait.h"

namespace abuse {
namespace {

class ConnectionAbuse : public AbuseTest {};

TEST_F(ConnectionAbuse, ConnectionsAreCappedPerAddressAndInTotalAndAnotherPeerStillLogsIn) {
  config.limits.connections.max_connections_per_address = 4;
  config.limits.connections.max_connections = 10;
  Start();
  // Six idle connections from one address: four are kept, the others closed at once.
  std::vector<int> held;
  int refused = 0;
  for (int i = 0; i < 6; ++i) {
    const int fd = ConnectFrom("127.0.0.1", ports.tcp);
    ASSERT_GE(fd, 0);
    held.push_back(fd);
  }
  for (int fd : held) refused += ClosedWithin(fd, 300ms) ? 1 : 0;
  EXPECT_EQ(refused, 2);
  for (int i = 0; i < 4; ++i) held.push_back(ConnectFrom("127.0.0.3", ports.tcp));

  // Another address logs in beside them (the ninth connection). The bound leaves room for the
  // password hash in sanitizer builds; the bench measures the real figure.
  const auto started = Clock::now();
  auto other = LoggedIn("127.0.0.2");
  ASSERT_TRUE(other);
  EXPECT_LT(Clock::now() - started, 3s);

  // The tenth is taken; past it every connection is refused, whatever its address.
  const int tenth = ConnectFrom("127.0.0.4", ports.tcp);
  const int eleventh = ConnectFrom("127.0.0.5", ports.tcp);
  EXPECT_FALSE(ClosedWithin(tenth, 300ms));
  EXPECT_TRUE(ClosedWithin(eleventh, 1s));
  for (int fd : held) ::close(fd);
  ::close(tenth);
  ::close(eleventh);
}

TEST_F(ConnectionAbuse, OnlyCompleteMessagesKeepAConnectionAlive) {
  config.limits.connections.idle_timeout = 800ms;
  Start();
  auto junk = LoggedIn("127.0.0.1");
  auto live = LoggedIn("127.0.0.1");
  ASSERT_TRUE(junk && live);
  // For two idle timeouts: one sends a junk byte every 100 ms, the other a keep-alive.
  const auto until = Clock::now() + 1600ms;
  bool junk_closed = false;
  while (Clock::now() < until) {
    ::send(junk->fd(), "x", 1, MSG_NOSIGNAL);
    live->Active();
    std::this_thread::sleep_for(100ms);
  }
  junk_closed = ClosedWithin(junk->fd(), 500ms);
  EXPECT_TRUE(junk_closed);
  // The keep-alive's answers wait unread; the connection itself must still be there.
  EXPECT_FALSE(ClosedWithin(live->fd(), 100ms));
}

TEST_F(ConnectionAbuse, AConnectionThatDoesNotLogInInTimeIsClosed) {
  config.limits.connections.login_deadline = 700ms;
  Start();
  RawSotpSession silent(ConnectFrom("127.0.0.1", ports.tcp));
  RawSotpSession chatty(ConnectFrom("127.0.0.1", ports.tcp));  // opens a session, keeps it alive
  ASSERT_TRUE(chatty.OpenSession());
  auto user = LoggedIn("127.0.0.1");
  ASSERT_TRUE(user);
  const auto opened = Clock::now();
  for (int i = 0; i < 5; ++i) {
    chatty.Active();
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(ClosedWithin(silent.fd(), 2s));
  EXPECT_TRUE(ClosedWithin(chatty.fd(), 2s));
  EXPECT_GE(Clock::now() - opened, 600ms);        // not before the deadline
  EXPECT_FALSE(ClosedWithin(user->fd(), 300ms));  // a logged-in one has no login deadline
}

TEST_F(ConnectionAbuse, ALoggedOutConnectionThatDoesNotReadIsClosedPastItsSmallBudget) {
  config.limits.connections.max_queued_bytes_not_logged_in = 4096;
  config.limits.connections.socket_send_buffer_bytes = 8192;  // the backlog stays in the service
  Start();
  // Logged in with a tiny receive window, it asks for every page of a wide search and reads none.
  auto hoarder = LoggedIn("127.0.0.1", 2048);
  ASSERT_TRUE(hoarder);
  hoarder->Send(sotp::kSignSearch, "SearchMsg",
                RawSotpSession::Params({sotp::zavParameter::Text("FromCity", "")}));
  for (int page = 2; page <= 40; ++page)
    hoarder->Send(sotp::kSignSearchPage, "SearchPageMsg",
                  RawSotpSession::Params({sotp::zavParameter::Int("Page", page)}));
  std::this_thread::sleep_for(500ms);
  // Still within a logged-in connection's budget: kept.
  EXPECT_EQ(service->SessionCount(), 1u);
  // Its account logs in elsewhere: the old connection is logged out and its backlog is over the
  // budget of a connection without an account.
  auto owner = LoggedIn("127.0.0.2");
  ASSERT_TRUE(owner);
  EXPECT_TRUE(ClosedWithin(hoarder->fd(), 2s));
}

TEST_F(ConnectionAbuse, PartialFramesAreBoundedTogetherNotOnlyPerConnection) {
  config.limits.connections.max_buffered_input_bytes = 100'000;
  Start();
  // Each sends 40,000 bytes of a frame that announces 60,000: within a connection's bound.
  std::string partial("\x02\x00\x01\x60\xea\x00\x00", 7);
  partial += std::string(40'000, 'z');
  std::vector<int> senders;
  for (const char* source : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
    senders.push_back(ConnectFrom(source, ports.tcp));
    ASSERT_EQ(::send(senders.back(), partial.data(), partial.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(partial.size()));
    std::this_thread::sleep_for(100ms);
  }
  // The third passes what every connection may hold together: it goes, the others stay.
  EXPECT_FALSE(ClosedWithin(senders[0], 200ms));
  EXPECT_FALSE(ClosedWithin(senders[1], 10ms));
  EXPECT_TRUE(ClosedWithin(senders[2], 1s));
  // What the closed one held is counted out again: a new sender has room.
  senders.push_back(ConnectFrom("127.0.0.4", ports.tcp));
  ::send(senders.back(), partial.data(), 10'000, MSG_NOSIGNAL);
  EXPECT_FALSE(ClosedWithin(senders.back(), 300ms));
  for (int fd : senders) ::close(fd);
}

// CPU seconds (user and system) a process has used so far.
double CpuSecondsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// freightd as a process of its own whose descriptor limit (soft and hard) is low, so that its
// accept loop meets EMFILE while a test floods it. Stopped with the object.
class FreightdProcess {
 public:
  FreightdProcess(const std::filesystem::path& data, rlim_t descriptors, const char* per_address) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    const std::string program = (testsupport::BinaryDir() / "server" / "freightd").string();
    const std::string folder = data.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      const rlimit low{descriptors, descriptors};
      ::setrlimit(RLIMIT_NOFILE, &low);
      ::execl(program.c_str(), program.c_str(), "--data", folder.c_str(), "--listen", "127.0.0.1", "--port",
              "0", "--echo-port", "0", "--http-port", "0", "--max-connections-per-address", per_address,
              nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* printed = ::fdopen(out[0], "r");
    char line[256] = {};
    if (std::fgets(line, sizeof line, printed) != nullptr) std::sscanf(line, "listening tcp=%hu", &port_);
    std::fclose(printed);
  }
  ~FreightdProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  uint16_t port() const { return port_; }  // 0: it did not start

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

TEST_F(ConnectionAbuse, RunningOutOfDescriptorsDoesNotSpinTheAcceptLoop) {
  FreightdProcess freightd(config.data_dir, 48, "1000");
  const pid_t child = freightd.pid();
  const uint16_t port = freightd.port();
  ASSERT_NE(port, 0) << "freightd did not start";

  // Far more connections than descriptors: the service runs out, and the queue of the listening
  // socket keeps connections pending while it does.
  std::vector<int> flood;
  for (int i = 0; i < 100; ++i) flood.push_back(ConnectFrom("127.0.0.1", port));
  std::this_thread::sleep_for(200ms);
  const double before = CpuSecondsOf(child);
  std::this_thread::sleep_for(1s);
  const double cpu = CpuSecondsOf(child) - before;
  // It did run out: the oldest connection that never logged in was dropped to make room.
  EXPECT_TRUE(ClosedWithin(flood.front(), 100ms));
  for (int fd : flood) ::close(fd);
  std::cout << "CPU while refusing under 48 descriptors: " << cpu << " s over 1 s\n";
  // Spinning on the pending connection takes a whole core; resting between tries, a sliver (the
  // bound leaves room for a sanitizer build's own threads and the fresh store's first checkpoint).
  EXPECT_LT(cpu, 0.6);
}

// Many addresses, each within its own limit, hold every descriptor freightd has and keep more
// connections waiting in the queue of the listening socket; none of them logs in. A client from
// a new address still gets in and logs in.
TEST_F(ConnectionAbuse, ALoginFromANewAddressSucceedsWhileManyAddressesHoldEveryDescriptor) {
#if defined(__SANITIZE_ADDRESS__)
  // The undefined-behaviour checker in freightd probes memory through a pipe when it checks a
  // virtual call's type: with every descriptor held it reports such calls as faults of its own.
  GTEST_SKIP() << "needs descriptors the sanitizer runtime would take";
#endif
  constexpr int kPerAddress = 8, kAddresses = 40;  // 320 connections for 64 descriptors
  FreightdProcess freightd(config.data_dir, 64, "8");
  ASSERT_NE(freightd.port(), 0) << "freightd did not start";
  std::vector<int> held;
  for (int address = 2; address < 2 + kAddresses; ++address) {
    const std::string source = "127.0.0." + std::to_string(address);
    for (int i = 0; i < kPerAddress; ++i) held.push_back(ConnectFrom(source.c_str(), freightd.port()));
  }
  // The descriptors ran out: the oldest connection was dropped to make room.
  EXPECT_TRUE(ClosedWithin(held.front(), 5s));
  RawSotpSession client;
  const auto started = Clock::now();
  ASSERT_TRUE(client.Open(freightd.port(), "127.0.0.250"));
  // A wide bound: the login's Argon2id hash at the default cost, in a sanitizer build too.
  EXPECT_EQ(client.LogIn("demo", "demo", 20s), std::optional<int32_t>(0));
  std::cout << "login from a new address after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()
            << " ms\n";
  for (int fd : held) ::close(fd);
}

// This process's soft descriptor limit, lowered for a test and restored after it.
class LoweredDescriptorLimit {
 public:
  explicit LoweredDescriptorLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    const rlimit lowered{soft, saved_.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~LoweredDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

size_t OpenDescriptors() {
  size_t open = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
  return open;
}

// The rest after a failed accept, seen from inside: with a few descriptors left to the service,
// a flood of pending connections makes accepting fail; accepting again at once would go through
// the whole queue (one failure per pending connection, each closing an older one), resting lets
// one failure through per rest.
TEST_F(ConnectionAbuse, AcceptingRestsAfterEveryFailureForWantOfDescriptors) {
#if defined(__SANITIZE_ADDRESS__)
  // The undefined-behaviour checker probes memory through a pipe when it checks a virtual call's
  // type: with no descriptor left it reports every such call in freightd as a fault of its own.
  GTEST_SKIP() << "needs descriptors the sanitizer runtime would take";
#endif
  config.limits.connections.max_connections_per_address = 1000;
  config.limits.connections.max_connections = 1000;
  config.limits.connections.accept_pause = 200ms;
  Start();
  LoweredDescriptorLimit lowered(OpenDescriptors() + 4);
  // The flood comes from a child process, with descriptors of its own.
  const pid_t flooder = ::fork();
  ASSERT_GE(flooder, 0);
  if (flooder == 0) {
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);
    for (int i = 0; i < 100; ++i) ConnectFrom("127.0.0.1", ports.tcp);
    ::pause();
    ::_exit(0);
  }
  std::this_thread::sleep_for(1s);
  const size_t failures = service->AcceptsOutOfDescriptors();
  ::kill(flooder, SIGKILL);
  ::waitpid(flooder, nullptr, 0);
  EXPECT_GE(failures, 1u);   // the descriptors did run out
  EXPECT_LE(failures, 15u);  // about one per 200 ms rest, never one per pending connection
}

class HttpAbuse : public AbuseTest {
 protected:
  // Clients that send one header byte every `pace` from `source`, for as long as the test runs.
  void StartTricklers(const char* source, int count, Clock::duration pace) {
    for (int i = 0; i < count; ++i) trickling_.push_back(ConnectFrom(source, ports.http));
    trickler_ = std::thread([this, pace] {
      const std::string header = "GET /Update.aspx HTTP/1.1\r\nHost: x\r\nX-Slow: ";
      for (size_t at = 0; !stop_; at = (at + 1) % header.size()) {
        for (int fd : trickling_) ::send(fd, &header[at], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        for (auto slept = Clock::duration(); slept < pace && !stop_; slept += 10ms)
          std::this_thread::sleep_for(10ms);
      }
    });
  }
  void TearDown() override {
    stop_ = true;
    if (trickler_.joinable()) trickler_.join();
    for (int fd : trickling_) ::close(fd);
    AbuseTest::TearDown();
  }
  Clock::duration TimeOfUpdateFrom(const char* source) {
    const auto started = Clock::now();
    EXPECT_EQ(HttpStatusFrom(source, ports.http, GetRequest("/Update.aspx")), 200);
    return Clock::now() - started;
  }

  std::vector<int> trickling_;
  std::thread trickler_;
  std::atomic<bool> stop_{false};
};

TEST_F(HttpAbuse, EightSlowClientsFromOneAddressLeaveTheWorkersToOthers) {
  config.limits.http.workers = 8;
  config.limits.http.max_connections_per_address = 4;
  config.limits.http.request_deadline = 30s;  // the address limit alone must do it here
  Start();
  StartTricklers("127.0.0.1", 8, 200ms);
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(TimeOfUpdateFrom("127.0.0.2"), 1s);
}

TEST_F(HttpAbuse, ARequestSlowerThanItsDeadlineIsCutOffAndFreesItsWorker) {
  config.limits.http.workers = 2;
  config.limits.http.max_connections_per_address = 8;
  config.limits.http.request_deadline = 700ms;
  Start();
  // Two slow clients hold both workers, each byte well within any per-read timeout.
  StartTricklers("127.0.0.1", 2, 100ms);
  std::this_thread::sleep_for(100ms);
  const auto started = Clock::now();
  for (int fd : trickling_) EXPECT_TRUE(ClosedWithin(fd, 3s));
  EXPECT_LT(Clock::now() - started, 2s);
  EXPECT_LT(TimeOfUpdateFrom("127.0.0.2"), 1s);
}

TEST_F(HttpAbuse, ConnectionsWaitingForBusyWorkersAreBoundedAndTheLongestWaitingGoFirst) {
  config.limits.http.workers = 2;
  config.limits.http.max_connections_per_address = 16;
  config.limits.http.max_waiting_connections = 3;
  config.limits.http.request_deadline = 30s;  // the waiting line's bound alone must do it here
  Start();
  StartTricklers("127.0.0.1", 2, 100ms);  // both workers held
  std::this_thread::sleep_for(300ms);
  std::vector<int> waiting;
  for (int i = 0; i < 8; ++i) {
    waiting.push_back(ConnectFrom("127.0.0.3", ports.http));
    std::this_thread::sleep_for(20ms);  // accepted in this order
  }
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(ClosedWithin(waiting[i], 2s)) << "connection " << i;
  for (int i = 5; i < 8; ++i) EXPECT_FALSE(ClosedWithin(waiting[i], 200ms)) << "connection " << i;
  for (int fd : waiting) ::close(fd);
}

class ReportAbuse : public AbuseTest {
 protected:
  int Upload(const char* source, size_t size) {
    return HttpStatusFrom(source, ports.http, ReportUpload(size), 10s);
  }
  std::filesystem::path Db() const { return config.data_dir / "freightd.db"; }
  std::filesystem::path Wal() const { return config.data_dir / "freightd.db-wal"; }
  uintmax_t SizeOf(const std::filesystem::path& file) const {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
  }
  httplib::Headers AdminHeaders() const {
    std::string token;
    std::getline(std::ifstream(config.data_dir / "admin.token"), token);
    return {{"X-Admin-Token", token}};
  }
  std::string ReportsListed() const {
    httplib::Client admin("127.0.0.1", ports.admin);
    auto listing = admin.Get("/reports", AdminHeaders());
    return listing ? listing->body : "(no answer)";
  }
  // Every file of the data folder, by its path inside it.
  std::set<std::string> DataFiles() const {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config.data_dir))
      files.insert(std::filesystem::relative(entry.path(), config.data_dir).string());
    return files;
  }
  // Descriptors of this process (freightd runs in it) open on files of the data folder that have
  // no name there: an upload's spool.
  int SpoolFiles() const {
    const std::string folder = std::filesystem::canonical(config.data_dir).string() + "/";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      if (!error && target.rfind(folder, 0) == 0 && target.find(" (deleted)") != std::string::npos) ++count;
    }
    return count;
  }
};

TEST_F(ReportAbuse, AnAddressPastItsDailyQuotaIsRefusedWith429) {
  struct Case {
    const char* what;
    int64_t uploads_per_day, bytes_per_day;
    size_t upload_size;
    int accepted;  // uploads accepted before the first 429
  };
  const Case cases[] = {
      {"by count", 4, 1 << 20, 1000, 4},
      {"by bytes", 100, 50'000, 20'000, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    config.limits.reports.uploads_per_address_per_day = c.uploads_per_day;
    config.limits.reports.bytes_per_address_per_day = c.bytes_per_day;
    Start();
    for (int i = 0; i < c.accepted; ++i) EXPECT_EQ(Upload("127.0.0.1", c.upload_size), 200) << i;
    EXPECT_EQ(Upload("127.0.0.1", c.upload_size), 429);
    EXPECT_EQ(Upload("127.0.0.2", c.upload_size), 200);  // another address has its own quota
    service->Stop();
    service.reset();
    config.data_dir = testsupport::MakeTempDir("freightd");
  }
}

TEST_F(ReportAbuse, TheOperatorDeletesAReportByItsName) {
  Start();
  ASSERT_EQ(Upload("127.0.0.1", 100), 200);
  httplib::Client admin("127.0.0.1", ports.admin);
  const httplib::Headers headers = AdminHeaders();
  const std::string listed = ReportsListed();
  const std::string name = listed.substr(0, listed.find(' '));
  ASSERT_FALSE(name.empty());
  // A name whose number is right but the rest not is refused, as is a token that is not the one.
  auto wrong = admin.Post("/report/delete", headers, httplib::Params{{"name", name + "x"}});
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 404);
  auto forged = admin.Post("/report/delete", {{"X-Admin-Token", "0"}}, httplib::Params{{"name", name}});
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, 403);
  auto deleted = admin.Post("/report/delete", headers, httplib::Params{{"name", name}});
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 200);
  EXPECT_EQ(ReportsListed(), "");
}

TEST_F(ReportAbuse, AnUploadCutOffLeavesNoReportAndNoFileBehind) {
  config.limits.http.request_deadline = 2s;
  Start();
  const auto files_before = DataFiles();
  const std::string body = ReportForm(1 << 20);
  const std::string half = ReportHead(body.size()) + body.substr(0, body.size() / 2);
  for (const bool client_leaves : {true, false}) {
    SCOPED_TRACE(client_leaves ? "the client leaves" : "the request deadline passes");
    const int fd = ConnectFrom("127.0.0.1", ports.http);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
    // Under way: the file's bytes go to a spool file, not to memory.
    EXPECT_TRUE(testsupport::WaitFor([&] { return SpoolFiles() == 1; }));
    if (client_leaves) ::close(fd);
    EXPECT_TRUE(testsupport::WaitFor([&] { return SpoolFiles() == 0; }));
    if (!client_leaves) {
      EXPECT_TRUE(ClosedWithin(fd, 5s));
      ::close(fd);
    }
    EXPECT_EQ(ReportsListed(), "");
    EXPECT_EQ(DataFiles(), files_before);
  }
  // The half-sent uploads cost nothing but their share of the quota: a whole one is kept.
  EXPECT_EQ(Upload("127.0.0.1", 1000), 200);
  EXPECT_NE(ReportsListed(), "");
}

TEST_F(ReportAbuse, AnUploadPastTheLimitIsRefusedBeforeItsBodyIsRead) {
  constexpr size_t kLimit = 64 << 10;
  config.limits.reports.max_upload_bytes = kLimit;
  Start();
  // Announcing more than the limit: answered on the headers alone, no byte of the body sent.
  EXPECT_EQ(HttpStatusFrom("127.0.0.1", ports.http, ReportHead(kLimit + 1)), 413);
  // In chunks, without a length: refused once the bytes received pass the limit, long before the
  // whole body (far more than the socket buffers on both ends hold) could be sent.
  const std::string form = ReportForm(32 << 20);
  std::string chunked = ReportHead(std::nullopt);
  constexpr size_t kChunk = 16 << 10;
  for (size_t at = 0; at < form.size(); at += kChunk) {
    const std::string chunk = form.substr(at, kChunk);
    std::ostringstream size;
    size << std::hex << chunk.size();
    chunked += size.str() + "\r\n" + chunk + "\r\n";
  }
  chunked += "0\r\n\r\n";
  size_t taken = 0;
  EXPECT_EQ(HttpStatusFrom("127.0.0.1", ports.http, chunked, 10s, &taken), 413);
  EXPECT_LT(taken, chunked.size() / 2);
  EXPECT_TRUE(testsupport::WaitFor([&] { return SpoolFiles() == 0; }));
  EXPECT_EQ(ReportsListed(), "");
  // One within the limit is still taken.
  EXPECT_EQ(Upload("127.0.0.1", kLimit / 2), 200);
}

TEST_F(ReportAbuse, TheWriteAheadLogStaysBoundedWhileTheDatabaseGrows) {
  auto& wal = config.limits.wal;
  wal.autocheckpoint_pages = 64;  // 256 KiB
  wal.journal_size_limit_bytes = 256 << 10;
  wal.checkpoint_interval = 50ms;
  wal.truncate_interval = 200ms;
  config.limits.reports.uploads_per_address_per_day = 1000;
  config.limits.reports.bytes_per_address_per_day = 1 << 30;
  Start();
  constexpr size_t kUpload = 256 << 10;
  constexpr int kUploads = 24;
  uintmax_t largest_wal = 0;
  for (int i = 0; i < kUploads; ++i) {
    ASSERT_EQ(Upload("127.0.0.1", kUpload), 200) << i;
    largest_wal = std::max(largest_wal, SizeOf(Wal()));
  }
  std::cout << "database " << SizeOf(Db()) << " bytes, largest log " << largest_wal << " bytes\n";
  // Several uploads' worth at most, while the database holds them all (6 MiB).
  EXPECT_LT(largest_wal, 4 * kUpload);
  EXPECT_GE(SizeOf(Db()), kUploads * kUpload);
  // At the end the log is emptied.
  service->Stop();
  service.reset();
  EXPECT_EQ(SizeOf(Wal()), 0u);
}

}  // namespace
}  // namespace abuse

// freightd under load on loopback: a number of sessions per node each watching a city while
// notices are published at 200, then 1,000 a second, on one node alone or on three nodes sharing a
// NATS bus (every publisher on the first node). Every session first logs in at once (the login
// storm: how long until all are logged in and watching). Reports the live-push latency (publish
// sent -> notice received), each node's CPU use and resident memory; every node runs as its own
// process so its CPU time and memory are its own. Before each measured window the first page of
// every watcher's city has arrived and a warm-up publishes at the same rate; the warm-up's latency
// is reported apart, and a table per second of the run shows where slow pushes cluster.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "demo_data.h"
#include "deployment/settings.h"
#include "password_hash.h"
#include "process_usage.h"
#include "service_impl.h"  // asio
#include "sotp/call_table.h"
#include "sotp/vocabulary.h"
#include "storage/notice_store.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kCities = 100;
constexpr int kPublishers = 8;
constexpr auto kRunTime = std::chrono::seconds(10);
constexpr auto kWarmUp = std::chrono::seconds(2);
constexpr int kPageSize = 30;          // notices of the first city page each watcher gets after CityChange
constexpr int kRates[] = {200, 1000};  // notices a second, one after the other on the same sessions
// Clients of a storm come from many addresses, as real ones do: from one address the guessing
// brake refuses logins past its 32 waiting ones.
constexpr int kSessionsPerAddress = 20;
constexpr auto kReconnectPause = std::chrono::seconds(1);  // a client whose login failed tries again
constexpr auto kStormStall = std::chrono::seconds(180);    // no session got in for this long: given up
constexpr auto kKeepAliveInterval = std::chrono::seconds(60);

// One received push: when its publish was sent (ns since the epoch of Steady) and its latency.
struct Sample {
  int64_t sent_ns;
  double latency_ms;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// CPU seconds (user + system) this process, the load generator, used so far.
double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The bench holds a socket per session, beyond the usual limit of descriptors (as root it may
// raise the hard limit too). False when it cannot have `needed`.
bool RaiseOpenFileLimit(rlim_t needed) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= needed) return true;
  limit.rlim_cur = needed;
  limit.rlim_max = std::max(limit.rlim_max, needed);
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count();
}

// A freightd process on loopback with its data folder.
class ServiceProcess {
 public:
  ServiceProcess(const std::filesystem::path& program, const std::filesystem::path& data,
                 const std::string& bus_url = {}) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string p = program.string(), d = data.string();
    std::vector<const char*> argv = {p.c_str(), "--data", d.c_str(), "--listen", "127.0.0.1", "--port", "0",
                                     "--echo-port", "0", "--http-port", "0", "--seed", "1",
                                     // Every simulated client comes from this one address.
                                     "--max-connections-per-address", "100000", "--max-connections",
                                     "100000"};
    if (!bus_url.empty()) {
      argv.push_back("--bus");
      argv.push_back(bus_url.c_str());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, p.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0)
      throw std::runtime_error("cannot start " + p);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[256] = {};
    if (!fgets(line, sizeof line, in)) throw std::runtime_error("freightd printed nothing");
    std::sscanf(line, "listening tcp=%d", &port_);
    fclose(in);
  }
  ~ServiceProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  double CpuSeconds() const { return bench::CpuSeconds(std::to_string(pid_)); }
  double RunQueueWait() const { return bench::RunQueueWaitSeconds(std::to_string(pid_)); }
  double ResidentMiB() const { return bench::StatusMiB(std::to_string(pid_), "VmRSS:"); }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

// A nats-server on a free loopback port, for the runs with several nodes.
class NatsProcess {
 public:
  NatsProcess() {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    port_ = probe.local_endpoint().port();
    probe.close();
    const std::string port = std::to_string(port_);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"nats-server", "-a", "127.0.0.1", "-p", port.c_str(), nullptr};
    if (posix_spawnp(&pid_, "nats-server", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      throw std::runtime_error("cannot start nats-server");
    posix_spawn_file_actions_destroy(&actions);
    for (int attempt = 0; attempt < 500; ++attempt) {
      asio::ip::tcp::socket socket(io);
      asio::error_code error;
      socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), error);
      if (!error) return;
      usleep(10000);
    }
    throw std::runtime_error("nats-server did not start");
  }
  ~NatsProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string Url() const { return "nats://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = 0;
  uint16_t port_ = 0;
};

// What every client connection of the bench shares: one event loop, one read buffer (a link reads
// only once its socket is readable, so 10,000 idle links hold no buffers), and the counts.
struct Clients {
  explicit Clients(asio::io_context& io, std::string key) : io(io), key(std::move(key)) {}
  asio::io_context& io;
  std::string key;
  std::array<char, 65536> buffer{};
  std::vector<Sample>* samples = nullptr;  // set while a rate is measured
  int ready = 0;                           // sessions logged in (and, for a watcher, watching its city)
  int page_pending = 0;                    // first-page notices not yet received, over every watcher
  int refused_logins = 0;
  int reconnects = 0;
  int lost = 0;  // ready sessions whose connection ended
};

// One raw SOTP connection: opens a session, logs in, and a watcher then watches its city. A
// connection that ends before that, or a refused login, is tried again after a pause, as the
// client does.
struct Link : std::enable_shared_from_this<Link> {
  Link(Clients& clients, asio::ip::address_v4 source, asio::ip::tcp::endpoint server, std::string account,
       std::string password, std::string city)
      : clients(clients),
        socket(clients.io),
        reader(clients.key),
        source(source),
        server(server),
        account(std::move(account)),
        password(std::move(password)),
        city(std::move(city)) {}
  Clients& clients;
  asio::ip::tcp::socket socket;
  sotp::FrameReader reader;
  std::unique_ptr<sotp::SotpCallTable2> table = std::make_unique<sotp::SotpCallTable2>();
  asio::ip::address_v4 source;
  asio::ip::tcp::endpoint server;
  std::string account, password, city;
  int32_t call_id = 1;
  bool ready = false;
  bool stopped = false;
  int page_left = 0;
  std::string session_id;
  int refused = 0;   // publications refused
  int answered = 0;  // answers to publications

  void Send(const std::string& plaintext) {
    auto frame = std::make_shared<std::string>(sotp::EncodeFrame(plaintext, clients.key));
    asio::async_write(socket, asio::buffer(*frame), [frame](asio::error_code, size_t) {});
  }
  void Call(int32_t sign, const std::string& op, std::initializer_list<sotp::zavParameter> params) {
    sotp::zavParameterMap map;
    for (const auto& p : params) map.Insert(p);
    Send(table->BuildCallRequestWith(++call_id, sign, op, map));
  }
  // Handlers of an earlier connection of this link (closed by a retry) do nothing.
  uint64_t generation = 0;
  bool retrying = false;

  void Start() {
    auto self = shared_from_this();
    const uint64_t mine = ++generation;
    asio::error_code error;
    socket.open(asio::ip::tcp::v4(), error);
    if (!error) socket.bind(asio::ip::tcp::endpoint(source, 0), error);
    if (error) {
      Retry();
      return;
    }
    socket.async_connect(server, [self, mine](asio::error_code error) {
      if (mine != self->generation) return;
      if (error) {
        self->Retry();
        return;
      }
      asio::error_code ignored;
      self->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
      self->socket.non_blocking(true, ignored);
      self->Send(self->table->BuildSessionRequest(sotp::kSessionOpen, "Rozozedar", 1));
      self->Read(mine);
    });
  }
  void Stop() {
    stopped = true;
    ++generation;
    asio::error_code ignored;
    socket.close(ignored);
  }
  // What the client sends while idle: the service ends a session silent for 180 s, and a storm
  // lasts longer than that.
  void KeepAlive() {
    if (ready && !stopped) Send(table->BuildSessionRequest(sotp::kSessionActive, session_id, ++call_id));
  }
  // Not in yet: a fresh connection and session after a pause.
  void Retry() {
    if (stopped || retrying) return;
    retrying = true;
    ++generation;
    asio::error_code ignored;
    socket.close(ignored);
    ++clients.reconnects;
    auto self = shared_from_this();
    auto pause = std::make_shared<asio::steady_timer>(clients.io, kReconnectPause);
    pause->async_wait([self, pause](asio::error_code) {
      self->retrying = false;
      if (self->stopped) return;
      self->socket = asio::ip::tcp::socket(self->clients.io);
      self->reader = sotp::FrameReader(self->clients.key);
      self->table = std::make_unique<sotp::SotpCallTable2>();
      self->Start();
    });
  }
  void Lost() {
    if (stopped) return;
    if (!ready) {
      Retry();
      return;
    }
    stopped = true;
    ++clients.lost;
    clients.page_pending -= page_left;
    page_left = 0;
  }
  void Read(uint64_t mine) {
    auto self = shared_from_this();
    socket.async_wait(asio::socket_base::wait_read, [self, mine](asio::error_code error) {
      if (mine != self->generation) return;
      if (error) {
        self->Lost();
        return;
      }
      const size_t n = self->socket.read_some(asio::buffer(self->clients.buffer), error);
      if (error == asio::error::would_block || error == asio::error::try_again) {
        self->Read(mine);
        return;
      }
      if (error) {
        self->Lost();
        return;
      }
      self->reader.Feed(self->clients.buffer.data(), n);
      std::string text;
      while (mine == self->generation && self->reader.Next(&text) == sotp::FrameReader::Status::kMessage)
        self->Handle(text);
      if (mine == self->generation && !self->stopped) self->Read(mine);
    });
  }
  void Handle(const std::string& text) {
    sotp::CPPSotp2 m;
    if (!m.Parse(text)) return;
    if (m.IsOpenItem()) {
      session_id = m.SessionIdOf();
      table->SetSessionId(session_id);
      Call(1, "AccRegister",
           {sotp::zavParameter::Text("Account", account), sotp::zavParameter::Text("Password", password)});
    } else if (m.SignOf() == 1) {
      if (m.ResultCode() != 0) {
        ++clients.refused_logins;
        Retry();
      } else if (city.empty()) {
        ready = true;
        ++clients.ready;
      } else {
        Call(3, "CityChange",
             {sotp::zavParameter::Int("CityID", 0), sotp::zavParameter::Int("Type", 0),
              sotp::zavParameter::Text("City", city)});
      }
    } else if (m.SignOf() == sotp::kSignCityChange && !ready) {
      ready = true;
      ++clients.ready;
      page_left = std::min(kPageSize, static_cast<int>(m.ReadInt("MsgCount")));
      clients.page_pending += page_left;
    } else if (m.SignOf() == sotp::kSignNotice && page_left > 0) {
      --page_left;
      --clients.page_pending;
    } else if (m.SignOf() == sotp::kSignRepublish) {
      ++answered;
      if (m.ResultCode() != 0) ++refused;
    } else if (m.SignOf() == sotp::kSignLiveCityNotice && clients.samples) {
      const std::string message = m.ReadText("Message");
      if (message.rfind("bench ", 0) == 0) {
        const int64_t sent = std::stoll(message.substr(6));
        clients.samples->push_back({sent, static_cast<double>(NowNs() - sent) / 1e6});
      }
    }
  }
};

std::filesystem::path FreightdProgram() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "server" / "freightd";
}

// The n-th loopback source address of the bench's clients: 127.1.0.1 and on.
asio::ip::address_v4 SourceAddress(int n) {
  return asio::ip::address_v4((127u << 24) | (1u << 16) | static_cast<uint32_t>(n + 1));
}

double LoadAverage() {
  double load[1] = {0};
  getloadavg(load, 1);
  return load[0];
}

void Publish(Link& publisher, const std::string& city, const std::string& text) {
  publisher.Call(sotp::kSignRepublish, "LogisticInfoReSend",
                 {sotp::zavParameter::Int("Type", 1), sotp::zavParameter::Int("CityID", 0),
                  sotp::zavParameter::Text("SendToCity", city), sotp::zavParameter::Text("StartCity", city),
                  sotp::zavParameter::Text("Msg", text), sotp::zavParameter::Text("Tel", "13800000000")});
}

// Publishes at `rate` for the warm-up and the measured window, prints where the slow pushes fall
// and sets the rate's counters (named with the rate).
void MeasureRate(benchmark::State& state, int rate, asio::io_context& io, Clients& clients,
                 const std::vector<std::shared_ptr<Link>>& publishers,
                 const std::vector<std::unique_ptr<ServiceProcess>>& services,
                 const std::map<int32_t, int>& watchers_of_code, int sessions) {
  const auto& cities = freightd::DemoCities();
  std::vector<Sample> samples;
  samples.reserve(static_cast<size_t>(rate) * 16 * sessions / kCities);
  clients.samples = &samples;
  const double load_at_start = LoadAverage();
  const auto start = Steady::now();
  const int64_t start_ns = NowNs();
  const auto measure_from = start + kWarmUp;
  const auto end = measure_from + kRunTime;
  std::vector<double> cpu_before, wait_before;
  double own_cpu_before = 0, own_wait_before = 0;
  int sent = 0, warm_up_sent = 0;
  asio::steady_timer tick(io);
  std::function<void()> publish_due = [&] {
    const auto now = Steady::now();
    if (cpu_before.empty() && now >= measure_from) {
      for (auto& service : services) {
        cpu_before.push_back(service->CpuSeconds());
        wait_before.push_back(service->RunQueueWait());
      }
      own_cpu_before = OwnCpuSeconds();
      own_wait_before = bench::RunQueueWaitSeconds("self");
      warm_up_sent = sent;
    }
    if (now >= end) return;
    const int due = static_cast<int>(std::chrono::duration<double>(now - start).count() * rate);
    for (; sent < due; ++sent)
      Publish(*publishers[sent % kPublishers], cities[sent % kCities].name,
              "bench " + std::to_string(NowNs()));
    tick.expires_after(std::chrono::milliseconds(1));
    tick.async_wait([&](asio::error_code) { publish_due(); });
  };
  publish_due();
  io.run_until(end + std::chrono::seconds(2));
  clients.samples = nullptr;
  const double own_cpu_used = OwnCpuSeconds() - own_cpu_before;
  const double own_waited = bench::RunQueueWaitSeconds("self") - own_wait_before;
  std::vector<double> cpu_used, waited;
  for (size_t node = 0; node < services.size(); ++node) {
    cpu_used.push_back(services[node]->CpuSeconds() - cpu_before[node]);
    waited.push_back(services[node]->RunQueueWait() - wait_before[node]);
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - measure_from).count();

  // Split by when the publish was sent: warm-up, then each second of the measured window.
  const int64_t warm_up_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(kWarmUp).count();
  std::vector<double> warm_up, measured;
  std::map<int64_t, std::vector<double>> per_second, first_second;  // the first in tenths
  for (const Sample& sample : samples) {
    const int64_t at = sample.sent_ns - start_ns;
    (at < warm_up_ns ? warm_up : measured).push_back(sample.latency_ms);
    per_second[at / 1000000000].push_back(sample.latency_ms);
    if (at < 1000000000) first_second[at / 100000000].push_back(sample.latency_ms);
  }
  std::printf("rate %d/s, first second: tenth  pushes  p50_ms  p99_ms  max_ms\n", rate);
  for (const auto& [tenth, values] : first_second)
    std::printf("                          %5lld  %6zu  %6.2f  %6.2f  %7.2f\n", static_cast<long long>(tenth),
                values.size(), Percentile(values, 0.50), Percentile(values, 0.99),
                *std::max_element(values.begin(), values.end()));
  std::printf("rate %d/s: second  pushes  p50_ms  p99_ms  max_ms   (seconds 0-%d are the warm-up)\n", rate,
              static_cast<int>(kWarmUp.count()) - 1);
  for (const auto& [second, values] : per_second)
    std::printf("            %6lld  %6zu  %6.2f  %6.2f  %7.2f\n", static_cast<long long>(second),
                values.size(), Percentile(values, 0.50), Percentile(values, 0.99),
                *std::max_element(values.begin(), values.end()));
  std::fflush(stdout);

  size_t expected = 0;
  for (int i = warm_up_sent; i < sent; ++i) expected += watchers_of_code.at(cities[i % kCities].code);
  int refused = 0;
  for (auto& p : publishers) refused += p->refused;
  const std::string at = "@" + std::to_string(rate);
  state.counters["load_avg" + at] = load_at_start;
  state.counters["published" + at] = sent - warm_up_sent;
  state.counters["refused" + at] = refused;
  state.counters["pushes_received" + at] = static_cast<double>(measured.size());
  state.counters["pushes_expected" + at] = static_cast<double>(expected);
  state.counters["p50_ms" + at] = Percentile(measured, 0.50);
  state.counters["p99_ms" + at] = Percentile(measured, 0.99);
  state.counters["max_ms" + at] = measured.empty() ? 0 : *std::max_element(measured.begin(), measured.end());
  state.counters["warm_up_p99_ms" + at] = Percentile(warm_up, 0.99);
  for (size_t node = 0; node < cpu_used.size(); ++node) {
    const std::string name = "node" + std::to_string(node + 1);
    state.counters[name + "_cpu_pct" + at] = 100.0 * cpu_used[node] / seconds;
    // Its threads' time waiting for a CPU while ready, per second of the run.
    state.counters[name + "_cpu_wait_pct" + at] = 100.0 * waited[node] / seconds;
    state.counters[name + "_rss_mib" + at] = services[node]->ResidentMiB();
  }
  // Near 100 % the generator itself, one thread, delays the pushes it measures.
  state.counters["generator_cpu_pct" + at] = 100.0 * own_cpu_used / seconds;
  state.counters["generator_cpu_wait_pct" + at] = 100.0 * own_waited / seconds;
}

void BM_PushLatency(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));  // more than one: nodes share a NATS bus
  const int per_node = static_cast<int>(state.range(1));
  const bool primed = state.range(2) != 0;
  const int sessions = per_node * nodes;
  if (!RaiseOpenFileLimit(static_cast<rlim_t>(sessions + kPublishers + 1024))) {
    state.SkipWithError("cannot raise the limit of open files for the bench's sockets");
    return;
  }
  const auto data = std::filesystem::temp_directory_path() / ("bench_freightd_" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  { ServiceProcess seed(FreightdProgram(), data); }  // a fresh folder gets its demo data
  // Every bench account has the same password and one stored form of it, made once here: each
  // login still checks it at the full cost.
  const std::string stored = freightd::HashPassword("bench", freightd::PasswordCost());
  {
    freightd::NoticeStore store(data / "freightd.db");
    store.Begin();
    for (int i = 0; i < sessions; ++i) {
      freightd::Account a;
      a.account = "bench" + std::to_string(i);
      a.send_interval = 0;
      a.daily_limit = 1 << 30;
      store.AddAccount(a, stored);
    }
    store.Commit();
  }
  const auto& cities = freightd::DemoCities();
  const std::string key = deployment::Current().transport_key;

  // Every node has its own copy of the store, with every account.
  for (int node = 1; node < nodes; ++node) {
    std::filesystem::remove_all(data.string() + "_" + std::to_string(node));
    std::filesystem::copy(data, data.string() + "_" + std::to_string(node),
                          std::filesystem::copy_options::recursive);
  }
  // Pushes a notice makes: one per watcher of its city's area code (names may share a code).
  std::map<int32_t, int> watchers_of_code;
  for (int i = 0; i < sessions; ++i) ++watchers_of_code[cities[i % kCities].code];
  for (auto _ : state) {
    std::unique_ptr<NatsProcess> bus;
    try {
      if (nodes > 1) bus = std::make_unique<NatsProcess>();
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());  // scripts/install-deps.sh installs nats-server
      break;
    }
    std::vector<std::unique_ptr<ServiceProcess>> services;
    std::vector<asio::ip::tcp::endpoint> endpoints;
    for (int node = 0; node < nodes; ++node) {
      services.push_back(std::make_unique<ServiceProcess>(
          FreightdProgram(),
          node == 0 ? data : std::filesystem::path(data.string() + "_" + std::to_string(node)),
          bus ? bus->Url() : std::string()));
      endpoints.emplace_back(asio::ip::make_address("127.0.0.1"),
                             static_cast<uint16_t>(services.back()->port()));
    }
    std::vector<double> rss_idle, cpu_before_storm;
    for (auto& service : services) {
      rss_idle.push_back(service->ResidentMiB());
      cpu_before_storm.push_back(service->CpuSeconds());
    }
    // One check of the password at the full cost, here while nothing else of the bench runs: the
    // storm cannot be shorter than the sessions' checks spread over the nodes' hashing threads.
    const auto hash_start = Steady::now();
    benchmark::DoNotOptimize(freightd::CheckPassword({{}, stored}, "bench", freightd::PasswordCost()));
    const double hash_ms = std::chrono::duration<double, std::milli>(Steady::now() - hash_start).count();

    // The login storm: every watcher connects and logs in at once. Node n serves watchers
    // n*per_node .. (n+1)*per_node-1.
    asio::io_context io;
    Clients clients(io, key);
    std::vector<std::shared_ptr<Link>> watchers, publishers;
    state.counters["storm_load_avg"] = LoadAverage();
    const auto storm_start = Steady::now();
    for (int i = 0; i < sessions; ++i) {
      watchers.push_back(std::make_shared<Link>(clients, SourceAddress(i / kSessionsPerAddress),
                                                endpoints[i / per_node], "bench" + std::to_string(i), "bench",
                                                cities[i % kCities].name));
      watchers.back()->Start();
    }
    auto last_progress = Steady::now(), last_report = Steady::now(), last_keep_alive = Steady::now();
    int last_ready = 0;
    std::optional<double> watching_s;
    while ((clients.ready < sessions || clients.page_pending > 0) &&
           Steady::now() - last_progress < kStormStall) {
      io.run_for(std::chrono::milliseconds(50));
      const auto now = Steady::now();
      if (clients.ready != last_ready) {
        last_ready = clients.ready;
        last_progress = now;
      }
      if (!watching_s && clients.ready == sessions)
        watching_s = std::chrono::duration<double>(now - storm_start).count();
      if (now - last_keep_alive >= kKeepAliveInterval) {
        last_keep_alive = now;
        for (auto& w : watchers) w->KeepAlive();
      }
      if (now - last_report >= std::chrono::seconds(10)) {
        last_report = now;
        std::fprintf(stderr, "storm: %d of %d watching after %.0f s (refused %d, reconnects %d, load %.1f)\n",
                     clients.ready, sessions, std::chrono::duration<double>(now - storm_start).count(),
                     clients.refused_logins, clients.reconnects, LoadAverage());
      }
    }
    if (clients.ready < sessions || clients.page_pending > 0) {
      state.SkipWithError("sessions did not all log in and get their first page");
      return;
    }
    const double storm_s = std::chrono::duration<double>(Steady::now() - storm_start).count();
    state.counters["hash_ms"] = hash_ms;
    state.counters["storm_watching_s"] = *watching_s;
    state.counters["storm_pages_s"] = storm_s;
    state.counters["storm_refused_logins"] = clients.refused_logins;
    state.counters["storm_reconnects"] = clients.reconnects;
    for (size_t node = 0; node < services.size(); ++node) {
      const std::string name = "node" + std::to_string(node + 1);
      const double rss = services[node]->ResidentMiB();
      state.counters[name + "_storm_cpu_pct"] =
          100.0 * (services[node]->CpuSeconds() - cpu_before_storm[node]) / storm_s;
      state.counters[name + "_rss_idle_mib"] = rss_idle[node];
      state.counters[name + "_rss_mib"] = rss;
      state.counters[name + "_kib_per_session"] = (rss - rss_idle[node]) * 1024.0 / per_node;
    }

    // The publishers, on the first node.
    for (int i = 1; i <= kPublishers; ++i) {
      publishers.push_back(std::make_shared<Link>(clients, asio::ip::make_address_v4("127.0.0.1"),
                                                  endpoints[0], "pub" + std::to_string(i),
                                                  "publisher" + std::to_string(i), std::string()));
      publishers.back()->Start();
    }
    const auto setup_deadline = Steady::now() + std::chrono::seconds(60);
    while (clients.ready < sessions + kPublishers && Steady::now() < setup_deadline)
      io.run_for(std::chrono::milliseconds(10));
    if (clients.ready < sessions + kPublishers) {
      state.SkipWithError("the publishers did not log in");
      return;
    }

    // With the third argument set, each publisher's first publication is made and answered
    // before the run: the service reads a publisher's pace (today's count, last time) from the
    // store on its first publication, and the run then shows whether that is the start-up stall.
    if (primed) {
      for (size_t i = 0; i < publishers.size(); ++i)
        Publish(*publishers[i], cities[i % kCities].name, "warm");
      auto all_answered = [&] {
        for (auto& p : publishers)
          if (p->answered == 0) return false;
        return true;
      };
      const auto deadline = Steady::now() + std::chrono::seconds(30);
      while (!all_answered() && Steady::now() < deadline) io.run_for(std::chrono::milliseconds(10));
      io.run_for(std::chrono::milliseconds(200));  // the pushes of the primers are delivered
    }
    for (const int rate : kRates) {
      for (auto& link : watchers) link->KeepAlive();
      for (auto& link : publishers) link->KeepAlive();
      MeasureRate(state, rate, io, clients, publishers, services, watchers_of_code, sessions);
    }
    state.counters["lost_sessions"] = clients.lost;
    // The bench's own peak, to tell whether its client side stayed small.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["generator_peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    for (auto& w : watchers) w->Stop();
    for (auto& p : publishers) p->Stop();
  }
  std::filesystem::remove_all(data);
  for (int node = 1; node < nodes; ++node)
    std::filesystem::remove_all(data.string() + "_" + std::to_string(node));
}
// Arguments: the number of nodes (1: alone, in-process fan-out; more: nodes sharing a NATS bus);
// sessions per node; 1 to make every publisher's first publication before the run.
BENCHMARK(BM_PushLatency)
    ->ArgNames({"nodes", "sessions", "primed"})
    ->Args({1, 1000, 0})
    ->Args({1, 1000, 1})
    ->Args({3, 1000, 1})
    ->Args({1, 10000, 1})
    ->Args({3, 10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

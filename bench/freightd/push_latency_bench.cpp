// freightd under load on loopback: 1,000 sessions per node each watching a city while notices are
// published at a fixed rate, on one node alone or on three nodes sharing a NATS bus (every
// publisher on the first node). Reports the live-push latency (publish sent -> notice received)
// and each node's CPU use; every node runs as its own process so its CPU time is its own.
// Before the measured window the first page of every watcher's city has arrived and a warm-up
// publishes at the same rate; the warm-up's latency is reported apart, and a table per second of
// the run shows where slow pushes cluster (start of the run, a periodic timer, steady state).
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
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "demo_data.h"
#include "deployment/settings.h"
#include "storage/notice_store.h"
#include "password_hash.h"
#include "service_impl.h"  // asio
#include "sotp/call_table.h"
#include "sotp/vocabulary.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kSessions = 1000;
constexpr int kCities = 100;
constexpr int kPublishers = 8;
constexpr auto kRunTime = std::chrono::seconds(10);
constexpr auto kWarmUp = std::chrono::seconds(2);
constexpr int kPageSize = 30;  // notices of the first city page each watcher gets after CityChange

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
  // CPU seconds (user + system) used so far.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stoul(field);
      if (i == 15) stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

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

// One raw SOTP connection driven by the benchmark's event loop.
struct Link : std::enable_shared_from_this<Link> {
  Link(asio::io_context& io, std::string key) : socket(io), reader(key), key(std::move(key)) {}
  asio::ip::tcp::socket socket;
  sotp::FrameReader reader;
  std::string key;
  std::array<char, 65536> buffer{};
  sotp::SotpCallTable2 table;
  int32_t call_id = 1;
  std::string account, password;
  std::string city;
  bool ready = false;
  std::vector<Sample>* samples = nullptr;
  std::atomic<int>* ready_count = nullptr;
  int* page_pending = nullptr;  // first-page notices not yet received, over every watcher
  int refused = 0;
  int answered = 0;  // answers to publications

  void Send(const std::string& plaintext) {
    auto frame = std::make_shared<std::string>(sotp::EncodeFrame(plaintext, key));
    asio::async_write(socket, asio::buffer(*frame), [frame](asio::error_code, size_t) {});
  }
  void Call(int32_t sign, const std::string& op, std::initializer_list<sotp::zavParameter> params) {
    sotp::zavParameterMap map;
    for (const auto& p : params) map.Insert(p);
    Send(table.BuildCallRequestWith(++call_id, sign, op, map));
  }
  void Start(const asio::ip::tcp::endpoint& endpoint) {
    auto self = shared_from_this();
    socket.async_connect(endpoint, [self](asio::error_code error) {
      if (error) return;
      asio::error_code ignored;
      self->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
      self->Send(self->table.BuildSessionRequest(sotp::kSessionOpen, "Rozozedar", 1));
      self->Read();
    });
  }
  void Read() {
    auto self = shared_from_this();
    socket.async_read_some(asio::buffer(buffer), [self](asio::error_code error, size_t n) {
      if (error) return;
      self->reader.Feed(self->buffer.data(), n);
      std::string text;
      while (self->reader.Next(&text) == sotp::FrameReader::Status::kMessage) self->Handle(text);
      self->Read();
    });
  }
  void Handle(const std::string& text) {
    sotp::CPPSotp2 m;
    if (!m.Parse(text)) return;
    if (m.IsOpenItem()) {
      table.SetSessionId(m.SessionIdOf());
      Call(1, "AccRegister",
           {sotp::zavParameter::Text("Account", account), sotp::zavParameter::Text("Password", password)});
    } else if (m.SignOf() == 1 && m.ResultCode() == 0) {
      if (city.empty()) {
        ready = true;
        ++*ready_count;
      } else {
        Call(3, "CityChange",
             {sotp::zavParameter::Int("CityID", 0), sotp::zavParameter::Int("Type", 0),
              sotp::zavParameter::Text("City", city)});
      }
    } else if (m.SignOf() == sotp::kSignCityChange && !ready) {
      ready = true;
      ++*ready_count;
      *page_pending += std::min(kPageSize, static_cast<int>(m.ReadInt("MsgCount")));
    } else if (m.SignOf() == sotp::kSignNotice && page_pending) {
      --*page_pending;
    } else if (m.SignOf() == sotp::kSignRepublish) {
      ++answered;
      if (m.ResultCode() != 0) ++refused;
    } else if (m.SignOf() == sotp::kSignLiveCityNotice && samples) {
      const std::string message = m.ReadText("Message");
      if (message.rfind("bench ", 0) == 0) {
        const int64_t sent = std::stoll(message.substr(6));
        samples->push_back({sent, static_cast<double>(NowNs() - sent) / 1e6});
      }
    }
  }
};

std::filesystem::path FreightdProgram() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "server" / "freightd";
}

void BM_PushLatency(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / ("bench_freightd_" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  const int rate = static_cast<int>(state.range(0));
  const int nodes = static_cast<int>(state.range(2));  // more than one: nodes share a NATS bus
  const int sessions = kSessions * nodes;
  { ServiceProcess seed(FreightdProgram(), data); }  // a fresh folder gets its demo data
  {
    freightd::NoticeStore store(data / "freightd.db");
    // One stored form for every bench account: hashing 1,000 passwords is no part of the run.
    const std::string password = freightd::HashPassword("bench", freightd::PasswordCost());
    store.Begin();
    for (int i = 0; i < sessions; ++i) {
      freightd::Account a;
      a.account = "bench" + std::to_string(i);
      a.send_interval = 0;
      a.daily_limit = 1 << 30;
      store.AddAccount(a, password);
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
    asio::io_context io;
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(rate) * 20 * sessions / kCities);
    std::atomic<int> ready{0};
    int page_pending = 0;
    std::vector<std::shared_ptr<Link>> watchers, publishers;
    // Node n serves watchers n*1000 .. n*1000+999; the publishers are all on the first node.
    for (int i = 0; i < sessions; ++i) {
      auto link = std::make_shared<Link>(io, key);
      link->account = "bench" + std::to_string(i);
      link->password = "bench";
      link->city = cities[i % kCities].name;
      link->samples = &samples;
      link->ready_count = &ready;
      link->page_pending = &page_pending;
      link->Start(endpoints[i / kSessions]);
      watchers.push_back(link);
    }
    for (int i = 1; i <= kPublishers; ++i) {
      auto link = std::make_shared<Link>(io, key);
      link->account = "pub" + std::to_string(i);
      link->password = "publisher" + std::to_string(i);
      link->ready_count = &ready;
      link->Start(endpoints[0]);
      publishers.push_back(link);
    }
    // Every session logged in and its first city page received: the burst of page pushes that
    // follows the logins would otherwise queue ahead of the first live pushes.
    const auto setup_deadline = Steady::now() + std::chrono::seconds(60);
    while ((ready < sessions + kPublishers || page_pending > 0) && Steady::now() < setup_deadline)
      io.run_for(std::chrono::milliseconds(10));
    if (ready < sessions + kPublishers || page_pending > 0) {
      state.SkipWithError("sessions did not all log in and get their first page");
      return;
    }

    // With the second argument set, each publisher's first publication is made and answered
    // before the run: the service reads a publisher's pace (today's count, last time) from the
    // store on its first publication, and the run then shows whether that is the start-up stall.
    if (state.range(1) != 0) {
      for (size_t i = 0; i < publishers.size(); ++i) {
        const std::string& city = cities[i % kCities].name;
        publishers[i]->Call(
            sotp::kSignRepublish, "LogisticInfoReSend",
            {sotp::zavParameter::Int("Type", 1), sotp::zavParameter::Int("CityID", 0),
             sotp::zavParameter::Text("SendToCity", city), sotp::zavParameter::Text("StartCity", city),
             sotp::zavParameter::Text("Msg", "warm"), sotp::zavParameter::Text("Tel", "13800000000")});
      }
      auto all_answered = [&] {
        for (auto& p : publishers)
          if (p->answered == 0) return false;
        return true;
      };
      const auto deadline = Steady::now() + std::chrono::seconds(30);
      while (!all_answered() && Steady::now() < deadline) io.run_for(std::chrono::milliseconds(10));
      io.run_for(std::chrono::milliseconds(200));  // the pushes of the primers are delivered
    }

    const auto start = Steady::now();
    const int64_t start_ns = NowNs();
    const auto measure_from = start + kWarmUp;
    const auto end = measure_from + kRunTime;
    std::vector<double> cpu_before;
    double own_cpu_before = 0;
    int sent = 0, warm_up_sent = 0;
    asio::steady_timer tick(io);
    std::function<void()> publish_due = [&] {
      const auto now = Steady::now();
      if (cpu_before.empty() && now >= measure_from) {
        for (auto& service : services) cpu_before.push_back(service->CpuSeconds());
        own_cpu_before = OwnCpuSeconds();
        warm_up_sent = sent;
      }
      if (now >= end) return;
      const int due = static_cast<int>(std::chrono::duration<double>(now - start).count() * rate);
      for (; sent < due; ++sent) {
        auto& publisher = publishers[sent % kPublishers];
        const std::string& city = cities[sent % kCities].name;
        publisher->Call(
            sotp::kSignRepublish, "LogisticInfoReSend",
            {sotp::zavParameter::Int("Type", 1), sotp::zavParameter::Int("CityID", 0),
             sotp::zavParameter::Text("SendToCity", city), sotp::zavParameter::Text("StartCity", city),
             sotp::zavParameter::Text("Msg", "bench " + std::to_string(NowNs())),
             sotp::zavParameter::Text("Tel", "13800000000")});
      }
      tick.expires_after(std::chrono::milliseconds(1));
      tick.async_wait([&](asio::error_code) { publish_due(); });
    };
    publish_due();
    io.run_until(end + std::chrono::seconds(2));
    const double own_cpu_used = OwnCpuSeconds() - own_cpu_before;
    std::vector<double> cpu_used;
    for (size_t node = 0; node < services.size(); ++node)
      cpu_used.push_back(services[node]->CpuSeconds() - cpu_before[node]);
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
      std::printf("                          %5lld  %6zu  %6.2f  %6.2f  %7.2f\n",
                  static_cast<long long>(tenth), values.size(), Percentile(values, 0.50),
                  Percentile(values, 0.99), *std::max_element(values.begin(), values.end()));
    std::printf("rate %d/s: second  pushes  p50_ms  p99_ms  max_ms   (seconds 0-%d are the warm-up)\n", rate,
                static_cast<int>(kWarmUp.count()) - 1);
    for (const auto& [second, values] : per_second)
      std::printf("            %6lld  %6zu  %6.2f  %6.2f  %7.2f\n", static_cast<long long>(second),
                  values.size(), Percentile(values, 0.50), Percentile(values, 0.99),
                  *std::max_element(values.begin(), values.end()));
    std::fflush(stdout);

    size_t expected = 0;
    for (int i = warm_up_sent; i < sent; ++i) expected += watchers_of_code[cities[i % kCities].code];
    int refused = 0;
    for (auto& p : publishers) refused += p->refused;
    state.counters["published"] = sent - warm_up_sent;
    state.counters["refused"] = refused;
    state.counters["pushes_received"] = static_cast<double>(measured.size());
    state.counters["pushes_expected"] = static_cast<double>(expected);
    state.counters["p50_ms"] = Percentile(measured, 0.50);
    state.counters["p99_ms"] = Percentile(measured, 0.99);
    state.counters["max_ms"] = measured.empty() ? 0 : *std::max_element(measured.begin(), measured.end());
    state.counters["warm_up_p99_ms"] = Percentile(warm_up, 0.99);
    state.counters["warm_up_max_ms"] =
        warm_up.empty() ? 0 : *std::max_element(warm_up.begin(), warm_up.end());
    for (size_t node = 0; node < cpu_used.size(); ++node)
      state.counters["node" + std::to_string(node + 1) + "_cpu_pct"] = 100.0 * cpu_used[node] / seconds;
    // Near 100 % the generator itself, one thread, delays the pushes it measures.
    state.counters["generator_cpu_pct"] = 100.0 * own_cpu_used / seconds;
    for (auto& w : watchers) {
      asio::error_code ignored;
      w->socket.close(ignored);
    }
    for (auto& p : publishers) {
      asio::error_code ignored;
      p->socket.close(ignored);
    }
  }
  std::filesystem::remove_all(data);
  for (int node = 1; node < nodes; ++node)
    std::filesystem::remove_all(data.string() + "_" + std::to_string(node));
}
// Arguments: notices per second; 1 to make every publisher's first publication before the run;
// the number of nodes (1: alone, in-process fan-out; more: nodes sharing a NATS bus).
BENCHMARK(BM_PushLatency)
    ->Args({200, 0, 1})
    ->Args({200, 1, 1})
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->Args({200, 1, 3})
    ->Args({1000, 1, 3})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

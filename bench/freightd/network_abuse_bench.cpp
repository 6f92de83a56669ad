// freightd under the attacks of its abuse suite at full size, each against a freightd process of
// its own on loopback with the default limits (unless the attack says otherwise):
//  - idle connections: 10,000 connections from one address held open, then a login from another
//    address (127.0.0.2) is timed;
//  - partial frames: 4,096 connections (the per-address limit lifted) each sending most of a
//    64 KiB frame; freightd's resident memory before and after;
//  - slow HTTP: eight clients sending one header byte every 8 s, then another address's
//    /Update.aspx is timed;
//  - descriptors: freightd under a limit of 1,024 descriptors while more connections than that
//    wait; its CPU over five seconds of refusing, then another address's login;
//  - crash uploads: 16 reports of 16 MB at once from one address, then a 17th.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "deployment/settings.h"
#include "process_usage.h"
#include "sotp/call_table.h"
#include "sotp/frame.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "support/raw_sotp_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testsupport::ConnectFrom;

std::filesystem::path FreightdProgram() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "server" / "freightd";
}

// A freightd process with a fresh data folder; `descriptors` > 0 caps its descriptors.
class Freightd {
 public:
  explicit Freightd(std::vector<std::string> extra = {}, rlim_t descriptors = 0) {
    data_ = std::filesystem::temp_directory_path() / ("bench_abuse_" + std::to_string(getpid()));
    std::filesystem::remove_all(data_);
    std::vector<std::string> args = {FreightdProgram().string(),
                                     "--data",
                                     data_.string(),
                                     "--listen",
                                     "127.0.0.1",
                                     "--port",
                                     "0",
                                     "--echo-port",
                                     "0",
                                     "--http-port",
                                     "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      if (descriptors > 0) {
        const rlimit limit{descriptors, descriptors};
        setrlimit(RLIMIT_NOFILE, &limit);
      }
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[256] = {};
    if (!fgets(line, sizeof line, in)) throw std::runtime_error("freightd printed nothing");
    std::sscanf(line, "listening tcp=%d udp=%*d http=%d", &tcp_, &http_);
    fclose(in);
  }
  ~Freightd() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(data_);
  }
  uint16_t tcp() const { return static_cast<uint16_t>(tcp_); }
  uint16_t http() const { return static_cast<uint16_t>(http_); }
  double CpuSeconds() const { return bench::CpuSeconds(std::to_string(pid_)); }
  double ResidentMiB() const { return bench::StatusMiB(std::to_string(pid_), "VmRSS:"); }
  double PeakResidentMiB() const { return bench::StatusMiB(std::to_string(pid_), "VmHWM:"); }

 private:
  std::filesystem::path data_;
  pid_t pid_ = 0;
  int tcp_ = 0, http_ = 0;
};

// Reads until one message parses or the time is up.
bool Receive(int fd, sotp::FrameReader& reader, sotp::CPPSotp2* m, Clock::time_point until) {
  std::string plaintext;
  for (;;) {
    if (reader.Next(&plaintext) == sotp::FrameReader::Status::kMessage && m->Parse(plaintext)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[8192];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    reader.Feed(buffer, static_cast<size_t>(n));
  }
}

// Milliseconds from connecting to the answer of a successful login; -1 when none came in 10 s.
double LoginMs(const char* source, uint16_t port) {
  const std::string key = deployment::Current().transport_key;
  const auto started = Clock::now();
  const auto until = started + 10s;
  const int fd = ConnectFrom(source, port);
  if (fd < 0) return -1;
  sotp::FrameReader reader(key);
  sotp::SotpCallTable2 table;
  auto send_plain = [&](const std::string& text) {
    const std::string frame = sotp::EncodeFrame(text, key);
    send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
  };
  send_plain(table.BuildSessionRequest(sotp::kSessionOpen, "Rozozedar", 1));
  sotp::CPPSotp2 m;
  double result = -1;
  while (Receive(fd, reader, &m, until)) {
    if (m.IsOpenItem()) {
      table.SetSessionId(m.SessionIdOf());
      sotp::zavParameterMap params;
      params.Insert(sotp::zavParameter::Text("Account", "demo"));
      params.Insert(sotp::zavParameter::Text("Password", "demo"));
      send_plain(table.BuildCallRequestWith(2, sotp::kSignLogin, "AccRegister", params));
    } else if (m.SignOf() == sotp::kSignLogin) {
      if (m.ResultCode() == 0)
        result = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      break;
    }
  }
  close(fd);
  return result;
}

void RaiseOwnDescriptorLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

void BM_IdleConnectionsThenAnotherLogin(benchmark::State& state) {
  RaiseOwnDescriptorLimit();
  const bool lifted = state.range(0) != 0;  // the per-address limit lifted: all 10,000 held
  for (auto _ : state) {
    Freightd service(lifted ? std::vector<std::string>{"--max-connections-per-address", "20000",
                                                       "--max-connections", "20000"}
                            : std::vector<std::string>{});
    std::vector<int> held;
    for (int i = 0; i < 10000; ++i) {
      const int fd = ConnectFrom("127.0.0.1", service.tcp());
      if (fd >= 0) held.push_back(fd);
    }
    std::this_thread::sleep_for(500ms);
    state.counters["login_ms"] = LoginMs("127.0.0.2", service.tcp());
    state.counters["rss_mib"] = service.ResidentMiB();
    for (int fd : held) close(fd);
  }
}

void BM_PartialFrames(benchmark::State& state) {
  RaiseOwnDescriptorLimit();
  for (auto _ : state) {
    Freightd service({"--max-connections-per-address", "10000", "--max-connections", "10000"});
    const double before = service.ResidentMiB();
    // A header announcing 60,000 cipher bytes, then 50,000 of them.
    std::string partial("\x02\x00\x01\x60\xea\x00\x00", 7);
    partial += std::string(50000, 'z');
    std::vector<int> held;
    int closed = 0;
    for (int i = 0; i < 4096; ++i) {
      const int fd = ConnectFrom("127.0.0.1", service.tcp());
      if (fd < 0) continue;
      send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
      held.push_back(fd);
    }
    std::this_thread::sleep_for(2s);
    for (int fd : held) {
      char byte;
      if (recv(fd, &byte, 1, MSG_DONTWAIT) == 0) ++closed;
    }
    state.counters["rss_before_mib"] = before;
    state.counters["rss_after_mib"] = service.ResidentMiB();
    state.counters["closed_by_service"] = closed;
    state.counters["login_ms"] = LoginMs("127.0.0.2", service.tcp());
    for (int fd : held) close(fd);
  }
}

void BM_SlowHttpClients(benchmark::State& state) {
  for (auto _ : state) {
    Freightd service;
    std::vector<int> slow;
    for (int i = 0; i < 8; ++i) slow.push_back(ConnectFrom("127.0.0.1", service.http()));
    for (int fd : slow) send(fd, "G", 1, MSG_NOSIGNAL);  // then one byte every 8 s: never again here
    std::this_thread::sleep_for(1s);
    const auto started = Clock::now();
    const int fd = ConnectFrom("127.0.0.2", service.http());
    const std::string request = "GET /Update.aspx HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[512];
    pollfd p{fd, POLLIN, 0};
    const bool answered = poll(&p, 1, 15000) > 0 && recv(fd, buffer, sizeof buffer, 0) > 0;
    state.counters["update_ms"] =
        answered ? std::chrono::duration<double, std::milli>(Clock::now() - started).count() : -1;
    close(fd);
    for (int s : slow) close(s);
  }
}

void BM_RefusingUnderDescriptorLimit(benchmark::State& state) {
  RaiseOwnDescriptorLimit();
  for (auto _ : state) {
    Freightd service({"--max-connections-per-address", "10000", "--max-connections", "10000"}, 1024);
    // More connections than descriptors, held open without a login; more wait to be accepted.
    std::vector<int> held;
    for (int i = 0; i < 1500; ++i) {
      const int fd = ConnectFrom("127.0.0.1", service.tcp());
      if (fd < 0) break;
      held.push_back(fd);
    }
    std::this_thread::sleep_for(500ms);
    const double before = service.CpuSeconds();
    std::this_thread::sleep_for(5s);
    state.counters["cpu_percent"] = (service.CpuSeconds() - before) / 5.0 * 100.0;
    state.counters["connections_attempted"] = static_cast<double>(held.size());
    state.counters["login_ms"] = LoginMs("127.0.0.2", service.tcp());
    for (int fd : held) close(fd);
  }
}

// 16 crash reports of 16 MB sent at once from one address, then a 17th: the time until all are
// answered, freightd's peak and final resident memory, and the statuses.
void BM_SixteenLargeCrashUploads(benchmark::State& state) {
  constexpr size_t kDumpBytes = (16 << 20) - 4096;  // the upload limit, less the form's own bytes
  const std::string boundary = "xBOUNDARYx";
  const std::string body =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"UserName\"\r\n\r\nbench\r\n--" +
      boundary + "\r\nContent-Disposition: form-data; name=\"dump\"; filename=\"x.dmp\"\r\n\r\n" +
      std::string(kDumpBytes, 'M') + "\r\n--" + boundary + "--\r\n";
  const std::string request =
      "POST /report.ashx HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
      "multipart/form-data; boundary=" +
      boundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  // The status answered; without one, why: -1 no connection, -2 cut off while sending, -3 no answer
  // within a minute, -4 the connection closed or reset without an answer.
  auto upload = [&request](uint16_t port) {
    const int fd = ConnectFrom("127.0.0.1", port);
    if (fd < 0) return -1;
    bool cut_off = false;
    for (size_t sent = 0; sent < request.size();) {
      const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) {
        cut_off = true;
        break;
      }
      sent += static_cast<size_t>(n);
    }
    char answer[64] = {};
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, 60000);
    const ssize_t got = ready > 0 ? recv(fd, answer, sizeof answer - 1, 0) : 0;
    close(fd);
    if (got > 9) return std::atoi(answer + 9);
    return cut_off ? -2 : ready <= 0 ? -3 : -4;
  };
  for (auto _ : state) {
    Freightd service;
    state.counters["rss_before_mib"] = service.ResidentMiB();
    std::vector<int> statuses(16);
    std::vector<std::thread> uploaders;
    const auto started = Clock::now();
    for (int i = 0; i < 16; ++i) uploaders.emplace_back([&, i] { statuses[i] = upload(service.http()); });
    for (auto& t : uploaders) t.join();
    state.counters["sixteen_uploads_s"] = std::chrono::duration<double>(Clock::now() - started).count();
    for (int status : {200, 413, 429})
      state.counters["answered_" + std::to_string(status)] =
          static_cast<double>(std::count(statuses.begin(), statuses.end(), status));
    for (const auto& [status, name] : {std::pair{-1, "unanswered_no_connection"},
                                       {-2, "unanswered_cut_off"},
                                       {-3, "unanswered_silent"},
                                       {-4, "unanswered_closed"}})
      state.counters[name] = static_cast<double>(std::count(statuses.begin(), statuses.end(), status));
    state.counters["seventeenth_status"] = upload(service.http());
    state.counters["rss_peak_mib"] = service.PeakResidentMiB();
    state.counters["rss_after_mib"] = service.ResidentMiB();
  }
}

}  // namespace

BENCHMARK(BM_IdleConnectionsThenAnotherLogin)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PartialFrames)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SlowHttpClients)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RefusingUnderDescriptorLimit)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SixteenLargeCrashUploads)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();

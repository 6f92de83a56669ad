// freightd under the attacks of the abuse suite, with its default limits, on loopback: how long
// another client's login waits while one session sends a 20,000-city search or 100 pipelined
// searches at the keyword cap, how much the service's memory grows, and how many wrong passwords
// one address gets answered in a minute (so how long 1,000 take) while the owner logs in from
// 127.0.0.2. The service runs in this process.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "freight_service.h"
#include "sotp/vocabulary.h"
#include "support/raw_sotp_session.h"

namespace {

using Steady = std::chrono::steady_clock;
using testsupport::RawSotpSession;

double Ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident * static_cast<size_t>(sysconf(_SC_PAGESIZE))) / (1024.0 * 1024.0);
}

struct Service {
  Service() {
    std::string folder = (std::filesystem::temp_directory_path() / "freightd_abuse_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("no temporary folder");
    config.data_dir = folder;
    config.listen_address = "127.0.0.1";
    config.port = config.echo_port = config.http_port = 0;
    service = std::make_unique<freightd::FreightService>(config);
    ports = service->Start();
  }
  ~Service() {
    service->Stop();
    std::filesystem::remove_all(config.data_dir);
  }
  freightd::ServiceConfig config;
  std::unique_ptr<freightd::FreightService> service;
  freightd::ListeningPorts ports;
};

// Milliseconds until another client's login from 127.0.0.2 is answered (negative: refused or none).
double OtherLogin(uint16_t port, const char* account) {
  RawSotpSession other;
  if (!other.Open(port, "127.0.0.2")) return -1;
  const auto sent = Steady::now();
  auto answer = other.Call(sotp::kSignLogin, "AccRegister", RawSotpSession::Login(account, account),
                           std::chrono::seconds(60));
  if (!answer || answer->ResultCode() != sotp::kResultOk) return -1;
  return Ms(Steady::now() - sent);
}

sotp::zavParameterMap Search(const std::string& cities, const std::string& key1) {
  sotp::zavParameterMap p;
  p.Insert(sotp::zavParameter::Text("FromCity", cities));
  p.Insert(sotp::zavParameter::Text("KeyWord1", key1));
  p.Insert(sotp::zavParameter::Int("MsgType", 0));
  return p;
}

void BM_HugeSearches(benchmark::State& state) {
  for (auto _ : state) {
    Service s;
    RawSotpSession attacker;
    attacker.Open(s.ports.tcp);
    attacker.Call(sotp::kSignLogin, "AccRegister", RawSotpSession::Login("demo", "demo"));
    const double memory_before = ResidentMiB();
    std::string cities;
    for (int i = 0; i < 20000; ++i) cities += "10,";
    const auto sent = Steady::now();
    const int32_t cid = attacker.Send(sotp::kSignSearch, "SearchMsg", Search(cities, ""));
    state.counters["other_login_during_20000_cities_ms"] = OtherLogin(s.ports.tcp, "hebei");
    auto answer = attacker.Answer(cid, std::chrono::seconds(60));
    state.counters["20000_cities_answer_ms"] = Ms(Steady::now() - sent);
    state.counters["20000_cities_result"] = answer ? answer->ResultCode() : -999;

    std::string words;
    for (size_t i = 0; i < s.config.protocol.max_search_keywords; ++i)
      words += "无此词" + std::to_string(i) + "|";
    int32_t last = 0;
    for (int i = 0; i < 100; ++i) last = attacker.Send(sotp::kSignSearch, "SearchMsg", Search("", words));
    state.counters["other_login_during_100_pipelined_ms"] = OtherLogin(s.ports.tcp, "sjz");
    attacker.Answer(last, std::chrono::seconds(60));
    state.counters["memory_growth_MiB"] = ResidentMiB() - memory_before;
  }
}

void BM_PasswordGuessing(benchmark::State& state) {
  constexpr auto kMinute = std::chrono::seconds(60);
  for (auto _ : state) {
    Service s;
    RawSotpSession guesser;
    guesser.Open(s.ports.tcp);
    const auto start = Steady::now();
    int answered = 0;
    while (Steady::now() - start < kMinute) {
      const int32_t cid = guesser.Send(sotp::kSignLogin, "AccRegister",
                                       RawSotpSession::Login("demo", "guess" + std::to_string(answered)));
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(kMinute - (Steady::now() - start));
      if (!guesser.Answer(cid, left)) break;  // the minute ended while this one waited
      ++answered;
    }
    state.counters["wrong_passwords_answered_in_60s"] = answered;
    state.counters["owner_login_from_127_0_0_2_ms"] = OtherLogin(s.ports.tcp, "demo");
  }
}

BENCHMARK(BM_HugeSearches)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasswordGuessing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

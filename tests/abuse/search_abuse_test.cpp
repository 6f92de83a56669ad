// Searches made to be expensive: one city code 20,000 times, thousands of keywords, and many
// searches at the cap pipelined on one connection. Each is refused or answered at once, and a
// login of another client meanwhile is answered within 100 ms.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "freight_service.h"
#include "sotp/vocabulary.h"
#include "support/loopback_service.h"
#include "support/raw_sotp_session.h"

namespace {

using sotp::zavParameter;
using sotp::zavParameterMap;
using std::chrono::milliseconds;
using testsupport::RawSotpSession;
using Steady = std::chrono::steady_clock;

// Resident memory of this process (the service runs in it), in bytes.
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

zavParameterMap Search(const std::string& cities, const std::string& key1, const std::string& key2) {
  zavParameterMap p;
  p.Insert(zavParameter::Text("FromCity", cities));
  p.Insert(zavParameter::Text("KeyWord1", key1));
  p.Insert(zavParameter::Text("KeyWord2", key2));
  p.Insert(zavParameter::Int("MsgType", 0));
  return p;
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class SearchAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<freightd::FreightService>(config);
    ports = service->Start();
    ASSERT_TRUE(attacker.Open(ports.tcp));
    auto login = attacker.Call(sotp::kSignLogin, "AccRegister", RawSotpSession::Login("demo", "demo"));
    ASSERT_TRUE(login && login->ResultCode() == sotp::kResultOk);
  }
  void TearDown() override { service->Stop(); }

  // How long another client's login, sent now from another address, takes to be answered. Before
  // the bounds an attack held it for tens of seconds; the tests allow a second, for the sanitizer
  // builds, and the bench measures the real figure.
  milliseconds OtherLoginTime() {
    RawSotpSession other;
    EXPECT_TRUE(other.Open(ports.tcp, "127.0.0.2"));
    const auto sent = Steady::now();
    auto answer = other.Call(sotp::kSignLogin, "AccRegister", RawSotpSession::Login("hebei", "hebei"),
                             std::chrono::seconds(30));
    EXPECT_TRUE(answer && answer->ResultCode() == sotp::kResultOk);
    return std::chrono::duration_cast<milliseconds>(Steady::now() - sent);
  }

  freightd::ServiceConfig config = [] {
    auto c = testsupport::LoopbackServiceConfig();
    c.protocol.min_search_interval = freightd::ProtocolLimits().min_search_interval;
    return c;
  }();
  std::unique_ptr<freightd::FreightService> service;
  freightd::ListeningPorts ports;
  RawSotpSession attacker;
};

TEST_F(SearchAbuse, TwentyThousandCitiesOrThousandsOfWordsAreRefusedAtOnce) {
  const size_t memory_before = ResidentBytes();
  const struct {
    const char* what;
    zavParameterMap search;
  } attacks[] = {
      {"one city 20,000 times", Search(Repeated("10,", 20000), "", "")},
      {"9,000 words of KeyWord1", Search("", Repeated("词|", 9000), "")},
      {"5,000 words of KeyWord2", Search("", "", Repeated("词+", 5000))},
  };
  for (const auto& attack : attacks) {
    const auto sent = Steady::now();
    const int32_t cid = attacker.Send(sotp::kSignSearch, "SearchMsg", attack.search);
    ASSERT_NE(cid, 0) << attack.what;
    EXPECT_LT(OtherLoginTime(), milliseconds(1000)) << attack.what;
    auto answer = attacker.Answer(cid, std::chrono::seconds(10));
    ASSERT_TRUE(answer) << attack.what;
    EXPECT_LT(Steady::now() - sent, milliseconds(1000)) << attack.what;
    EXPECT_EQ(answer->ResultCode(), sotp::kResultSearchTooLarge) << attack.what;
  }
  EXPECT_LT(ResidentBytes(), memory_before + 50u * 1024 * 1024);
}

TEST_F(SearchAbuse, PipelinedSearchesAtTheCapAreRefusedAfterTheFirst) {
  // The most words a search may name, none of which occurs: a search looks at its whole scan
  // window of notices, so only one per interval runs.
  std::string words;
  for (size_t i = 0; i < config.protocol.max_search_keywords; ++i)
    words += "无此词" + std::to_string(i) + "|";
  std::vector<int32_t> cids;
  for (int i = 0; i < 100; ++i)
    cids.push_back(attacker.Send(sotp::kSignSearch, "SearchMsg", Search("", words, "")));
  EXPECT_LT(OtherLoginTime(), milliseconds(1000));
  auto first = attacker.Answer(cids.front(), std::chrono::seconds(10));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ResultCode(), sotp::kResultOk);
  EXPECT_EQ(first->ReadInt("MsgCount"), 0);
  auto last = attacker.Answer(cids.back(), std::chrono::seconds(10));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->ResultCode(), sotp::kResultSearchTooSoon);
  EXPECT_FALSE(last->ReadText("Message").empty());
}

}  // namespace

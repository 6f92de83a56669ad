// Password guessing from one address: each wrong password is answered later than the one before,
// while the owner logging in from another address (127.0.0.2) is let in at once. The delays are
// small here; bench/freightd shows the defaults' figures (1,000 guesses take far over a minute).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "freight_service.h"
#include "sotp/vocabulary.h"
#include "support/loopback_service.h"
#include "support/raw_sotp_session.h"
#include "support/wait.h"

namespace {

using std::chrono::milliseconds;
using testsupport::RawSotpSession;
using Steady = std::chrono::steady_clock;

class GuessingAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& d = config.protocol.guess_delays;
    // Delays large beside one login's own cost, also in the sanitizer builds.
    d.address_first = milliseconds(100);
    d.address_most = milliseconds(800);
    d.pair_first = milliseconds(100);
    d.pair_most = milliseconds(1600);
    d.account_first = milliseconds(1);
    d.account_most = milliseconds(5);
    d.most_waiting_per_address = 8;
    service = std::make_unique<freightd::FreightService>(config);
    ports = service->Start();
  }
  void TearDown() override { service->Stop(); }

  // Logs in once from `source`; the result code and how long the answer took.
  std::pair<int32_t, milliseconds> Login(const char* source, const std::string& account,
                                         const std::string& password) {
    RawSotpSession session;
    EXPECT_TRUE(session.Open(ports.tcp, source));
    const auto sent = Steady::now();
    auto answer = session.Call(sotp::kSignLogin, "AccRegister", RawSotpSession::Login(account, password));
    EXPECT_TRUE(answer);
    return {answer ? answer->ResultCode() : 0,
            std::chrono::duration_cast<milliseconds>(Steady::now() - sent)};
  }

  freightd::ServiceConfig config = testsupport::LoopbackServiceConfig();
  std::unique_ptr<freightd::FreightService> service;
  freightd::ListeningPorts ports;
};

TEST_F(GuessingAbuse, WrongPasswordsAreAnsweredLaterAndLaterWhileTheOwnerGetsInFromElsewhere) {
  std::vector<milliseconds> times;
  for (int i = 0; i < 5; ++i) {
    const auto [code, time] = Login("127.0.0.1", "demo", "guess" + std::to_string(i));
    EXPECT_EQ(code, sotp::kResultWrongPassword);
    times.push_back(time);
  }
  // 0, 100, 200, 400, 800 ms: each at least the delay its failures earned.
  EXPECT_LT(times[0], milliseconds(100));
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i], milliseconds(100 << (i - 1))) << i;

  // The owner, from another address, is not made to wait like the guesser (the bench measures
  // how fast the answer is).
  const auto [owner_code, owner_time] = Login("127.0.0.2", "demo", "demo");
  EXPECT_EQ(owner_code, sotp::kResultOk);
  EXPECT_LT(owner_time, times.back() / 2);
}

TEST_F(GuessingAbuse, UnknownAccountsAndParallelGuessesGainNothing) {
  // An unknown account answers as a wrong password does, and counts as a failure of the address.
  EXPECT_EQ(Login("127.0.0.1", "nobody", "x").first, sotp::kResultWrongPassword);
  EXPECT_GE(Login("127.0.0.1", "nobody2", "x").second, milliseconds(100));

  // Guesses sent at once on several connections are answered one after another.
  std::vector<std::unique_ptr<RawSotpSession>> sessions;
  for (int i = 0; i < 12; ++i) {
    sessions.push_back(std::make_unique<RawSotpSession>());
    ASSERT_TRUE(sessions.back()->Open(ports.tcp));
  }
  std::vector<int32_t> cids;
  const auto sent = Steady::now();
  for (size_t i = 0; i < sessions.size(); ++i)
    cids.push_back(sessions[i]->Send(sotp::kSignLogin, "AccRegister",
                                     RawSotpSession::Login("account" + std::to_string(i), "x")));
  int refused_at_once = 0, wrong = 0;
  for (size_t i = 0; i < sessions.size(); ++i) {
    auto answer = sessions[i]->Answer(cids[i], std::chrono::seconds(10));
    ASSERT_TRUE(answer);
    if (answer->ResultCode() == sotp::kResultError) ++refused_at_once;  // too many waiting
    if (answer->ResultCode() == sotp::kResultWrongPassword) ++wrong;
  }
  EXPECT_EQ(wrong, 8);  // the most that may wait from one address
  EXPECT_EQ(refused_at_once, 4);
  // Eight answers one after another, each the address's delay (200 ms after two failures) apart.
  EXPECT_GE(Steady::now() - sent, milliseconds(8 * 200));
}

TEST_F(GuessingAbuse, LoginsWhoseConnectionWentGiveTheirPlaceBackAtOnce) {
  for (const char* guess : {"a", "b"})  // two failures: this address's answers 200 ms apart
    EXPECT_EQ(Login("127.0.0.1", "demo", guess).first, sotp::kResultWrongPassword);
  {
    // The most that may wait, each connection gone before its answer (the last due after 1.6 s).
    std::vector<std::unique_ptr<RawSotpSession>> gone;
    for (int i = 0; i < 8; ++i) {
      gone.push_back(std::make_unique<RawSotpSession>());
      ASSERT_TRUE(gone.back()->Open(ports.tcp));
      gone.back()->Send(sotp::kSignLogin, "AccRegister", RawSotpSession::Login("demo", "demo"));
    }
  }
  ASSERT_TRUE(testsupport::WaitFor([&] { return service->SessionCount() == 0; }, std::chrono::seconds(10)));
  // Not refused as one too many: the gone ones wait no more, and the owner's right password
  // gets in once the address's delay has passed.
  EXPECT_EQ(Login("127.0.0.1", "demo", "demo").first, sotp::kResultOk);
}

}  // namespace

#include "protocol/guess_brake.h"

#include <gtest/gtest.h>

namespace freightd {
namespace {

using std::chrono::milliseconds;

GuessDelays SmallDelays() {
  GuessDelays d;
  d.address_first = milliseconds(10);
  d.address_most = milliseconds(80);
  d.pair_first = milliseconds(20);
  d.pair_most = milliseconds(160);
  d.account_first = milliseconds(1);
  d.account_most = milliseconds(4);
  d.forget_after = milliseconds(10000);
  d.most_waiting_per_address = 3;
  return d;
}

TEST(GuessBrake, DelaysDoubleUpToTheirMost) {
  const struct {
    int failures;
    int expected_ms;
  } cases[] = {{0, 0}, {1, 10}, {2, 20}, {3, 40}, {4, 80}, {5, 80}, {1000000, 80}};
  for (const auto& c : cases)
    EXPECT_EQ(GuessBrake::DelayAfter(c.failures, milliseconds(10), milliseconds(80)).count(), c.expected_ms)
        << c.failures;
}

// Admits one login and answers it at once with the given outcome; returns its delay.
milliseconds Try(GuessBrake& brake, const std::string& account, const std::string& address, bool right,
                 GuessBrake::TimePoint& now) {
  const auto at = brake.Admit(account, address, now);
  EXPECT_TRUE(at);
  if (!at) return milliseconds(-1);
  const auto delay = std::chrono::duration_cast<milliseconds>(*at - now);
  now = *at;
  brake.Answered(account, address, right, now);
  return delay;
}

TEST(GuessBrake, WrongPasswordsSlowTheirAddressButNotTheOwnerElsewhere) {
  GuessBrake brake(SmallDelays());
  GuessBrake::TimePoint now{};
  EXPECT_EQ(Try(brake, "demo", "10.0.0.1", false, now).count(), 0);  // the first is answered at once
  // One address guessing one account: each answer later than the one before, up to the most.
  std::vector<long> delays;
  for (int i = 0; i < 6; ++i) delays.push_back(Try(brake, "demo", "10.0.0.1", false, now).count());
  EXPECT_EQ(delays, (std::vector<long>{20, 40, 80, 160, 160, 160}));
  // Other accounts from the same address are slowed by the address's part.
  EXPECT_EQ(Try(brake, "other", "10.0.0.1", false, now).count(), 80);
  // The owner from another address waits the per-account part only, a few milliseconds.
  EXPECT_LE(Try(brake, "demo", "10.0.0.2", true, now).count(), 4);
  // The owner's success ends the account's slowing elsewhere, not the guessing address's.
  EXPECT_EQ(Try(brake, "demo", "10.0.0.3", true, now).count(), 0);
  EXPECT_EQ(Try(brake, "demo", "10.0.0.1", false, now).count(), 160);
}

TEST(GuessBrake, ParallelLoginsOfOneAddressAreAnsweredOneAfterAnotherAndCapped) {
  GuessBrake brake(SmallDelays());
  GuessBrake::TimePoint now{};
  Try(brake, "a", "10.0.0.1", false, now);  // the address has guessed wrong once: 10 ms apart
  const auto first = brake.Admit("b", "10.0.0.1", now);
  const auto second = brake.Admit("c", "10.0.0.1", now);
  const auto third = brake.Admit("d", "10.0.0.1", now);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(*first - now, milliseconds(10));
  EXPECT_EQ(*second - *first, milliseconds(10));
  EXPECT_EQ(*third - *second, milliseconds(10));
  EXPECT_FALSE(brake.Admit("e", "10.0.0.1", now));  // a fourth waiting one is refused at once
  EXPECT_TRUE(brake.Admit("e", "10.0.0.2", now));   // another address is not
  brake.Answered("b", "10.0.0.1", false, *first);
  EXPECT_TRUE(brake.Admit("e", "10.0.0.1", *first));
  EXPECT_FALSE(brake.Admit("f", "10.0.0.1", *first));
  // A login whose connection went unchecked gives its place back and counts no failure: the next
  // answer comes the two failures' 20 ms after e's (at 50 ms), not a third failure's 40 ms.
  brake.Abandoned("10.0.0.1");
  const auto after_abandoned = brake.Admit("f", "10.0.0.1", *third);
  ASSERT_TRUE(after_abandoned);
  EXPECT_EQ(*after_abandoned - *third, milliseconds(40));
}

TEST(GuessBrake, FailuresAreForgottenAfterAQuietPeriod) {
  GuessBrake brake(SmallDelays());
  GuessBrake::TimePoint now{};
  for (int i = 0; i < 4; ++i) Try(brake, "demo", "10.0.0.1", false, now);
  EXPECT_GT(brake.TrackedForTest(), 0u);
  now += milliseconds(10000);
  EXPECT_EQ(Try(brake, "demo", "10.0.0.1", false, now).count(), 0);
  EXPECT_EQ(brake.TrackedForTest(), 3u);  // only the new failure's records
}

TEST(GuessBrake, RecordsStayWithinTheirBoundAndTheNewestGuessersAreKept) {
  GuessDelays delays = SmallDelays();
  delays.max_records = 16;
  GuessBrake brake(delays);
  GuessBrake::TimePoint now{};
  // Within one forgetting period, one wrong password each for 1,000 accounts from 1,000 addresses.
  for (int i = 0; i < 1000; ++i)
    Try(brake, "account" + std::to_string(i),
        "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250), false, now);
  EXPECT_LE(brake.TrackedForTest(), 3u * delays.max_records);
  // The latest guesser's records survived the flood: its next try is slowed.
  EXPECT_GT(Try(brake, "account999", "10.1.3.249", false, now).count(), 0);
  // Logins waiting for their answers keep their address's record, however many come after them:
  // its cap of waiting logins still holds.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(brake.Admit("kept", "10.2.0.1", now));
  for (int i = 0; i < 100; ++i)
    Try(brake, "other" + std::to_string(i), "10.3.0." + std::to_string(i), false, now);
  EXPECT_FALSE(brake.Admit("kept", "10.2.0.1", now));
}

}  // namespace
}  // namespace freightd

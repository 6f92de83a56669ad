/*
 * Exercises the connection rules as plain functions, with no sockets. AddressAdmission counts open
 * connections per address and in total. ExpiryOf decides from a connection's phase and its opened
 * and last-message times whether its login deadline or idle timeout has passed. MakesRoomBefore
 * orders connections for closing when descriptors run out. OutputBudget picks how many bytes may
 * queue for each phase. All times are built from a fixed steady_clock origin.
 */
#include "net/connection_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using freightd::AddressAdmission;
using freightd::ConnectionPhase;
using freightd::Expiry;
using Verdict = AddressAdmission::Verdict;
using namespace std::chrono_literals;

TEST(AddressAdmission, EachAddressAndTheWholeHaveTheirLimit) {
  // With (2, 3), each address may hold two connections and the service three in all, as the steps
  // below show.
  AddressAdmission admission(2, 3);
  struct Step {
    std::string address;
    bool admit;  // false: release
    Verdict expected;
  };
  // Trace: .1, .1 and .2 fill the total of three, so .3 gets kServiceFull. After one .1 is
  // released, .3 takes the freed place and the total is full again, so .1 is refused by the total.
  const std::vector<Step> steps = {
      {"10.0.0.1", true, Verdict::kAdmitted},
      {"10.0.0.1", true, Verdict::kAdmitted},
      {"10.0.0.1", true, Verdict::kAddressFull},  // the third from one address
      {"10.0.0.2", true, Verdict::kAdmitted},
      {"10.0.0.3", true, Verdict::kServiceFull},
      {"10.0.0.1", false, {}},  // one of .1 leaves: room for one more anywhere
      {"10.0.0.3", true, Verdict::kAdmitted},
      {"10.0.0.1", true, Verdict::kServiceFull},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].admit) {
      EXPECT_EQ(admission.Admit(steps[i].address), steps[i].expected) << "step " << i;
    } else {
      admission.Release(steps[i].address);
    }
  }
  // At the end .1, .2 and .3 hold one connection each.
  EXPECT_EQ(admission.Total(), 3u);
  EXPECT_EQ(admission.Of("10.0.0.1"), 1u);
  // A refused connection was never counted, so releasing an unknown address changes nothing.
  admission.Release("192.0.2.9");
  EXPECT_EQ(admission.Total(), 3u);
}

TEST(ConnectionExpiry, LoginDeadlineForFreshConnectionsIdleTimeoutForAll) {
  freightd::ConnectionLimits limits;
  limits.login_deadline = 10s;
  limits.idle_timeout = 60s;
  // Starting 1000 s after the clock's epoch lets the cases subtract up to 500 s without going
  // before it.
  const auto t0 = std::chrono::steady_clock::time_point() + 1000s;
  struct Case {
    ConnectionPhase phase;
    std::chrono::seconds opened_ago, last_message_ago;
    Expiry expected;
  };
  // Both limits are checked at their exact values: 10 s after opening is already past the login
  // deadline, and 60 s of silence already counts as idle.
  const Case cases[] = {
      {ConnectionPhase::kFresh, 9s, 1s, Expiry::kNone},
      {ConnectionPhase::kFresh, 10s, 1s, Expiry::kLoginDeadline},  // messages do not extend it
      {ConnectionPhase::kLoggedIn, 500s, 59s, Expiry::kNone},
      {ConnectionPhase::kLoggedIn, 500s, 60s, Expiry::kIdle},
      {ConnectionPhase::kLoggedOut, 500s, 1s, Expiry::kNone},  // it logged in once: no deadline
      {ConnectionPhase::kLoggedOut, 500s, 61s, Expiry::kIdle},
  };
  for (const auto& c : cases) {
    const freightd::ConnectionTimes times{t0 - c.opened_ago, t0 - c.last_message_ago};
    EXPECT_EQ(freightd::ExpiryOf(c.phase, times, t0, limits), c.expected)
        << static_cast<int>(c.phase) << " opened " << c.opened_ago.count() << "s ago, heard "
        << c.last_message_ago.count() << "s ago";
  }
}

TEST(RoomWhenOutOfDescriptors, SilentConnectionsGoBeforeThoseThatSpokeOldestFirst) {
  const auto t0 = std::chrono::steady_clock::time_point() + 1000s;
  // Each pair is (opened, last message), as built at the ExpiryOf case loop; equal times mean the
  // connection has sent nothing since it opened.
  const freightd::ConnectionTimes silent_old{t0 - 9s, t0 - 9s}, silent_new{t0 - 1s, t0 - 1s},
      spoke_old{t0 - 9s, t0 - 8s}, spoke_new{t0 - 1s, t0};
  const struct {
    const char* what;
    freightd::ConnectionTimes a, b;
    bool a_first;
  } cases[] = {
      {"silent, older vs newer", silent_old, silent_new, true},
      {"silent, newer vs older", silent_new, silent_old, false},
      {"a new silent one before an old one that spoke", silent_new, spoke_old, true},
      {"one that spoke after a silent one", spoke_old, silent_new, false},
      {"both spoke: older first", spoke_old, spoke_new, true},
      {"the same connection is not before itself", spoke_old, spoke_old, false},
  };
  // The last case needs a strict order, as a sort comparator does: a connection never comes before
  // itself.
  for (const auto& c : cases) EXPECT_EQ(freightd::MakesRoomBefore(c.a, c.b), c.a_first) << c.what;
}

TEST(OutputBudget, OnlyALoggedInConnectionMayPileUpMuch) {
  freightd::ConnectionLimits limits;
  // 8 << 20 is 8 MiB and 64 << 10 is 64 KiB; both phases without a login get only the smaller
  // budget.
  limits.max_queued_bytes = 8 << 20;
  limits.max_queued_bytes_not_logged_in = 64 << 10;
  EXPECT_EQ(freightd::OutputBudget(ConnectionPhase::kLoggedIn, limits), 8u << 20);
  EXPECT_EQ(freightd::OutputBudget(ConnectionPhase::kFresh, limits), 64u << 10);
  EXPECT_EQ(freightd::OutputBudget(ConnectionPhase::kLoggedOut, limits), 64u << 10);
}

}  // namespace

#pragma once
// Slows password guessing: after wrong passwords, the answers to further logins go out later and
// later. The delay is kept per address, per account and address, and per account; the per-account
// part stays small, so that guessing from elsewhere never locks the owner out. Answers of one
// address are spaced one after another, so parallel connections gain nothing. Time is given by
// the caller; the rule itself never waits.
#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>

#include "protocol_limits.h"

namespace freightd {

class GuessBrake {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit GuessBrake(const GuessDelays& delays) : delays_(delays) {}

  // When the answer to a login of `account` from `address` arriving at `now` may go out (now
  // when nothing was guessed wrong lately), counted as waiting until Answered(). Nullopt when the
  // address has too many logins waiting: the login is refused at once.
  std::optional<TimePoint> Admit(const std::string& account, const std::string& address, TimePoint now);
  // The answer of an admitted login went out; `right` tells whether its password was right.
  void Answered(const std::string& account, const std::string& address, bool right, TimePoint now);
  // An admitted login was never checked (its connection went while it waited): its address's
  // place is given back, and nothing is counted for or against the account.
  void Abandoned(const std::string& address);

  // The delay that failures alone give (exposed for the table test).
  static std::chrono::milliseconds DelayAfter(int failures, std::chrono::milliseconds first,
                                              std::chrono::milliseconds most);

  size_t TrackedForTest() const { return addresses_.size() + pairs_.size() + accounts_.size(); }

 private:
  struct Failures {
    int count = 0;
    TimePoint last;
  };
  struct AddressState {
    Failures failures;
    TimePoint next_answer;  // the earliest moment this address's next answer may go out
    size_t waiting = 0;
  };
  void Forget(TimePoint now);
  // Makes room for one more record in each map that is full.
  void MakeRoom(const std::string& account, const std::string& address);

  GuessDelays delays_;
  std::unordered_map<std::string, AddressState> addresses_;
  std::unordered_map<std::string, Failures> pairs_;  // account "\n" address
  std::unordered_map<std::string, Failures> accounts_;
  TimePoint last_sweep_;
};

}  // namespace freightd

#pragma once
// What one request of a peer may make the service do, and how fast wrong passwords are answered:
// the protocol's limits in one place, with their defaults (documented in README.md).
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace freightd {

// The cost of a new password hash (Argon2id): two passes over 19 MiB, the commonly recommended
// minimum for logins; kept there so that a burst of reconnecting clients is let in quickly.
// Tests lower them through the service config so that seeding accounts stays quick.
struct PasswordCost {
  unsigned long long operations = 2;
  size_t memory_bytes = 19 * 1024 * 1024;
};

// How wrong passwords slow the next answers. Each failure doubles the delay of the next answer,
// from `first` up to `most`; failures are forgotten after `forget_after` without one.
struct GuessDelays {
  // From one address, whatever the account: what stops guessing from one place.
  std::chrono::milliseconds address_first{250}, address_most{std::chrono::seconds(8)};
  // For one account from one address.
  std::chrono::milliseconds pair_first{500}, pair_most{std::chrono::seconds(16)};
  // For one account from anywhere: kept small, so that guessing from elsewhere never locks the
  // owner out.
  std::chrono::milliseconds account_first{10}, account_most{std::chrono::milliseconds(100)};
  std::chrono::milliseconds forget_after{std::chrono::minutes(15)};
  // Logins of one address waiting for their delayed answer; more are refused at once.
  size_t most_waiting_per_address = 32;
  // Records of each kind (addresses, accounts, account and address) kept at most: guesses spread
  // over many names or addresses within `forget_after` must not grow them without end. Past it the
  // least recently failed are forgotten; the newest guessers, whose delays matter, stay.
  size_t max_records = 100000;
};

struct ProtocolLimits {
  size_t max_search_cities = 64;      // area codes named in FromCity
  size_t max_search_keywords = 8;     // words of KeyWord1 and KeyWord2 together
  size_t search_scan_window = 20000;  // newest notices of the searched cities looked at
  // A session's searches at least this far apart: one search costs up to the scan window times
  // the words, so searches pipelined on one connection would hold up everyone else.
  std::chrono::milliseconds min_search_interval{500};
  size_t max_stored_text_bytes = 2000;  // GBK bytes of a text the service keeps (notice, extract)
  PasswordCost password_cost;
  GuessDelays guess_delays;
};

}  // namespace freightd

#pragma once
// One SOTP session as the service holds it: its connection, the account once logged in, the city
// it watches and the search it ran.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/connection.h"

namespace freightd {

// What a session searched for: its result list and, for live matching, the criteria.
struct SearchState {
  bool active = false;
  bool live = false;            // false for the user's own notices
  std::vector<int32_t> cities;  // empty: every city
  std::vector<std::string> any_of, all_of;
  int32_t type = 0;
  std::vector<int64_t> results;  // newest first
};

struct WatchState {
  bool active = false;
  int32_t city_id = 0;
  std::string city_name;
  int32_t type = 0;
  int64_t snapshot = 0;  // the newest id counted
};

// A login waiting for its delay and its password check. Whichever comes first settles it: the
// check's answer, or the session ending, which gives its place in the guessing brake back at once
// and spares the hash.
struct PendingLogin {
  explicit PendingLogin(std::string address) : address(std::move(address)) {}
  const std::string address;
  std::atomic<bool> settled{false};  // read by the hashing threads
  // Its delay, cancelled when the session ends: the delays of a guessing address run long, and
  // connections that send a login and go must not pile them up.
  std::weak_ptr<asio::steady_timer> delay;
};

struct Session {
  std::string id;
  std::weak_ptr<Connection> connection;
  int32_t user_id = 0;  // 0 until a login succeeded
  std::string account;
  WatchState watch;
  SearchState search;
  std::optional<std::chrono::steady_clock::time_point> last_search;  // when its latest search ran
  int64_t started_ms = 0;                                            // wall clock
  std::shared_ptr<PendingLogin> pending_login;                       // the latest login, while checked
};

}  // namespace freightd

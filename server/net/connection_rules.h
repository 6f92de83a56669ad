#pragma once
// The rules that keep one peer from holding the SOTP port: how many connections an address and
// the service may have, when a connection has outstayed its welcome, and how much unsent output
// it may pile up. Pure: the listener feeds them the state and the time.
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "net/service_limits.h"

namespace freightd {

// Counts connections per peer address and in total. An address's entry goes with its last one.
class AddressAdmission {
 public:
  enum class Verdict { kAdmitted, kAddressFull, kServiceFull };

  AddressAdmission(size_t per_address, size_t total) : per_address_(per_address), total_limit_(total) {}
  // Counts the connection in when both limits allow it.
  Verdict Admit(const std::string& address);
  void Release(const std::string& address);
  size_t Total() const { return total_; }
  size_t Of(const std::string& address) const;

 private:
  size_t per_address_, total_limit_;
  size_t total_ = 0;
  std::unordered_map<std::string, size_t> by_address_;
};

// Where a connection stands with its account: output budgets and deadlines follow it.
enum class ConnectionPhase { kFresh, kLoggedIn, kLoggedOut };

struct ConnectionTimes {
  std::chrono::steady_clock::time_point opened, last_message;
};

enum class Expiry { kNone, kLoginDeadline, kIdle };

// Why the connection must be closed at `now`, if it must. The login deadline holds for a
// connection that never logged in; the idle timeout for every connection.
Expiry ExpiryOf(ConnectionPhase phase, const ConnectionTimes& times,
                std::chrono::steady_clock::time_point now, const ConnectionLimits& limits);

// When descriptors run out, connections that never logged in make room: those that have sent no
// message before those that have (a client that logs in sends at once), the older first. True
// when the connection of `a` goes before that of `b`.
bool MakesRoomBefore(const ConnectionTimes& a, const ConnectionTimes& b);

// Unsent output a connection may hold in this phase; beyond it the connection is closed.
size_t OutputBudget(ConnectionPhase phase, const ConnectionLimits& limits);

}  // namespace freightd

/*
 * Applies the per-address and total counts, the deadlines, the room-making order and the output
 * budgets as plain functions over the state the caller passes in. AddressAdmission's map and total
 * change only in Admit and Release, so each admitted connection needs exactly one Release to keep
 * the counts right.
 */
#include "net/connection_rules.h"

namespace freightd {

AddressAdmission::Verdict AddressAdmission::Admit(const std::string& address) {
  // The total is checked first, so a full service answers kServiceFull even for an address already
  // at its own limit.
  if (total_ >= total_limit_) return Verdict::kServiceFull;
  auto it = by_address_.find(address);
  if (it != by_address_.end() && it->second >= per_address_) return Verdict::kAddressFull;
  // A per-address limit of 0 refuses every address, even one with no entry yet.
  if (per_address_ == 0) return Verdict::kAddressFull;
  ++by_address_[address];
  ++total_;
  return Verdict::kAdmitted;
}

void AddressAdmission::Release(const std::string& address) {
  auto it = by_address_.find(address);
  // Releasing an address with no entry does nothing, and the total is left as it is.
  if (it == by_address_.end()) return;
  if (--it->second == 0) by_address_.erase(it);
  --total_;
}

size_t AddressAdmission::Of(const std::string& address) const {
  auto it = by_address_.find(address);
  return it == by_address_.end() ? 0 : it->second;
}

Expiry ExpiryOf(ConnectionPhase phase, const ConnectionTimes& times,
                std::chrono::steady_clock::time_point now, const ConnectionLimits& limits) {
  // Only kFresh connections have the login deadline; e.g. with 30 s, one opened 31 s ago expires
  // even if it sent a message a moment ago.
  if (phase == ConnectionPhase::kFresh && now - times.opened >= limits.login_deadline)
    return Expiry::kLoginDeadline;
  if (now - times.last_message >= limits.idle_timeout) return Expiry::kIdle;
  return Expiry::kNone;
}

bool MakesRoomBefore(const ConnectionTimes& a, const ConnectionTimes& b) {
  // A connection is silent while last_message still equals opened, the value both are given when
  // it is accepted.
  const bool a_silent = a.last_message == a.opened, b_silent = b.last_message == b.opened;
  if (a_silent != b_silent) return a_silent;
  return a.opened < b.opened;
}

size_t OutputBudget(ConnectionPhase phase, const ConnectionLimits& limits) {
  return phase == ConnectionPhase::kLoggedIn ? limits.max_queued_bytes
                                             : limits.max_queued_bytes_not_logged_in;
}

}  // namespace freightd

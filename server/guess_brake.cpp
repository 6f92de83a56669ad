#include "guess_brake.h"

#include <algorithm>

namespace freightd {
namespace {

std::string PairKey(const std::string& account, const std::string& address) {
  return account + '\n' + address;
}

template <typename Map>
int CountOf(const Map& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? 0 : it->second.count;
}

}  // namespace

std::chrono::milliseconds GuessBrake::DelayAfter(int failures, std::chrono::milliseconds first,
                                                 std::chrono::milliseconds most) {
  if (failures <= 0 || first.count() <= 0) return std::chrono::milliseconds(0);
  std::chrono::milliseconds delay = first;
  for (int i = 1; i < failures && delay < most; ++i) delay *= 2;
  return std::min(delay, most);
}

void GuessBrake::Forget(TimePoint now) {
  // Swept at most once per forgetting period, so the maps hold only recent guessers.
  if (now - last_sweep_ < delays_.forget_after) return;
  last_sweep_ = now;
  auto stale = [&](const Failures& f) { return now - f.last >= delays_.forget_after; };
  std::erase_if(addresses_, [&](const auto& entry) {
    const AddressState& a = entry.second;
    return a.waiting == 0 && stale(a.failures) && a.next_answer <= now;
  });
  std::erase_if(pairs_, [&](const auto& entry) { return stale(entry.second); });
  std::erase_if(accounts_, [&](const auto& entry) { return stale(entry.second); });
}

std::optional<GuessBrake::TimePoint> GuessBrake::Admit(const std::string& account, const std::string& address,
                                                       TimePoint now) {
  Forget(now);
  auto fresh = [&](const Failures& f) { return f.count > 0 && now - f.last < delays_.forget_after; };
  AddressState& a = addresses_[address];
  if (a.waiting >= delays_.most_waiting_per_address) return std::nullopt;
  if (!fresh(a.failures)) a.failures = Failures();
  const int pair_failures = CountOf(pairs_, PairKey(account, address));
  const int account_failures = CountOf(accounts_, account);
  const std::chrono::milliseconds delay =
      std::max({DelayAfter(a.failures.count, delays_.address_first, delays_.address_most),
                DelayAfter(pair_failures, delays_.pair_first, delays_.pair_most),
                DelayAfter(account_failures, delays_.account_first, delays_.account_most)});
  TimePoint at = now;
  if (delay.count() > 0) {
    // One answer after another from a guessing address, each its delay after the previous one.
    at = std::max(now, a.next_answer) + delay;
    a.next_answer = at;
  }
  ++a.waiting;
  return at;
}

void GuessBrake::Answered(const std::string& account, const std::string& address, bool right, TimePoint now) {
  AddressState& a = addresses_[address];
  if (a.waiting > 0) --a.waiting;
  const std::string pair = PairKey(account, address);
  if (right) {
    // The owner is back: this account's slowing ends; the address's stays, so that an attacker
    // holding one account cannot wipe its record by logging in with it.
    pairs_.erase(pair);
    accounts_.erase(account);
    return;
  }
  for (Failures* f : {&a.failures, &pairs_[pair], &accounts_[account]}) {
    ++f->count;
    f->last = now;
  }
}

}  // namespace freightd

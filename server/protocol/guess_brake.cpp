#include "protocol/guess_brake.h"

#include <algorithm>
#include <vector>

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

// Before `key` is added to a full `map`: forgets the least recently failed records that
// `may_forget` allows, an eighth of `most` at once so that a flood pays for this rarely.
template <typename Map, typename LastOf, typename MayForget>
void MakeRoomFor(Map& map, const std::string& key, size_t most, LastOf last_of, MayForget may_forget) {
  if (map.size() < most || map.contains(key)) return;
  const size_t room = std::max<size_t>(1, most / 8);
  const size_t target = most > room ? most - room : 0;
  std::vector<std::pair<GuessBrake::TimePoint, typename Map::iterator>> candidates;
  for (auto it = map.begin(); it != map.end(); ++it)
    if (may_forget(it->second)) candidates.emplace_back(last_of(it->second), it);
  const size_t drop = std::min(candidates.size(), map.size() - target);
  std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(drop),
                   candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < drop; ++i) map.erase(candidates[i].second);
}

}  // namespace

void GuessBrake::MakeRoom(const std::string& account, const std::string& address) {
  const size_t most = delays_.max_records;
  auto last = [](const Failures& f) { return f.last; };
  auto any = [](const Failures&) { return true; };
  MakeRoomFor(
      addresses_, address, most, [](const AddressState& a) { return a.failures.last; },
      [](const AddressState& a) { return a.waiting == 0; });
  MakeRoomFor(pairs_, PairKey(account, address), most, last, any);
  MakeRoomFor(accounts_, account, most, last, any);
}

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
  MakeRoom(account, address);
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
  MakeRoom(account, address);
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

void GuessBrake::Abandoned(const std::string& address) {
  auto it = addresses_.find(address);
  if (it != addresses_.end() && it->second.waiting > 0) --it->second.waiting;
}

}  // namespace freightd

/*
 * Indexes logged-in sessions by the city they watch, and separately those running a live search.
 * Update always removes the session first, so each one sits in at most one city set.
 */
#include "protocol/live_index.h"

namespace freightd {

void LiveIndex::Update(Session& s) {
  Remove(s);
  if (s.user_id == 0) return;
  if (s.watch.active && s.watch.city_id != 0) {
    watchers_[s.watch.city_id].insert(&s);
    city_of_[&s] = s.watch.city_id;
  }
  if (s.search.active && s.search.live) searchers_.insert(&s);
}

void LiveIndex::Remove(const Session& s) {
  Session* key = const_cast<Session*>(&s);
  searchers_.erase(key);
  auto it = city_of_.find(&s);
  if (it == city_of_.end()) return;
  auto watchers = watchers_.find(it->second);
  watchers->second.erase(key);
  // An emptied set is dropped, so watchers_ keys only cities that have watchers.
  if (watchers->second.empty()) watchers_.erase(watchers);
  city_of_.erase(it);
}

const std::unordered_set<Session*>& LiveIndex::WatchersOf(int32_t city_id) const {
  // A static empty set gives a valid reference for a city with no watchers.
  static const std::unordered_set<Session*> kNone;
  auto it = watchers_.find(city_id);
  return it == watchers_.end() ? kNone : it->second;
}

}  // namespace freightd

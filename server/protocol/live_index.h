#pragma once
// Which sessions a new notice may reach: the logged-in sessions by the city they watch, and those
// running a live search. A notice then visits the watchers of its two cities and the live
// searches instead of every session of the node. Holds pointers into the handler's session map,
// whose elements stay put; a session leaves the index before it leaves the map.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "protocol/session.h"

namespace freightd {

class LiveIndex {
 public:
  // Files the session again after its login, watched city or search changed.
  void Update(Session& s);
  void Remove(const Session& s);

  // The sessions watching the city of this code (they may watch another type).
  const std::unordered_set<Session*>& WatchersOf(int32_t city_id) const;
  const std::unordered_set<Session*>& LiveSearchers() const { return searchers_; }

 private:
  std::unordered_map<int32_t, std::unordered_set<Session*>> watchers_;
  std::unordered_map<const Session*, int32_t> city_of_;
  std::unordered_set<Session*> searchers_;
};

}  // namespace freightd

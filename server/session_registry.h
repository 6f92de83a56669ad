#pragma once
// The sessions logged in on this node, kept in the store beside those of the other nodes sharing
// it: an operator lists them all from any node, and an account that allows one session is
// refused on every node while it has one. Used from the service's event-loop thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/storage.h"

namespace freightd {

// This host's name, ":" and the SOTP port: stable across restarts, distinct between the nodes
// of one host.
std::string DefaultNodeName(uint16_t port);

class SessionRegistry {
 public:
  // A node killed outright cannot remove its rows, and nodes need not know of each other. So each
  // node writes the time it was last alive every kHeartbeatInterval, and only the sessions of the
  // nodes seen within kNodeLifetime count. A node started again under its name removes what it
  // left; the rows of a node gone for good stay but are never listed. The nodes' clocks are
  // compared, so they must agree within a few seconds, as NTP keeps them.
  static constexpr std::chrono::seconds kHeartbeatInterval{5};
  static constexpr std::chrono::seconds kNodeLifetime{30};

  SessionRegistry(Storage& store, std::string node, std::function<int64_t()> now_ms);

  const std::string& node() const { return node_; }

  // At start: forgets the rows an earlier run under this name left, and says the node is alive.
  void Join();
  void Heartbeat();
  // At a clean stop: the node's rows go at once, and the sessions closed after are not dropped
  // one by one.
  void Leave();

  // A failed write is logged and the session goes on: the rows are a listing, not the sessions.
  // A session whose row could not be dropped is tried again at the next heartbeat, so that it
  // does not keep an account that allows one session out.
  void Save(SessionRow row);
  void Drop(const std::string& session_id);

  bool LoggedInOnLiveNode(int32_t user_id, const std::string& except_session_id) const;
  std::vector<SessionRow> SessionsOfOtherLiveNodes() const;

 private:
  int64_t SeenSinceMs() const;

  Storage& store_;
  std::string node_;
  std::function<int64_t()> now_ms_;
  std::vector<std::string> undropped_;
  bool left_ = false;
};

}  // namespace freightd

/*
 * Keeps this node's session rows and its heartbeat in the shared store, and answers questions
 * about the sessions of nodes seen recently. Save, Drop, Heartbeat and Leave catch and log store
 * failures. Join and the two queries let store failures through. Drops that failed wait in a list
 * for the next heartbeat. After Leave, every write is ignored.
 */
#include "session_registry.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <iostream>
#include <stdexcept>

namespace freightd {

std::string DefaultNodeName(uint16_t port) {
  // The buffer is zeroed and one byte longer than the length given to gethostname, so the name
  // stays terminated even when it is cut short.
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "localhost:" + std::to_string(port);
  return std::string(host) + ":" + std::to_string(port);
}

SessionRegistry::SessionRegistry(Storage& store, std::string node, std::function<int64_t()> now_ms)
    : store_(store), node_(std::move(node)), now_ms_(std::move(now_ms)) {}

void SessionRegistry::Join() {
  // Forgetting comes before marking the node seen, so rows left by an earlier run under this name
  // never count as live.
  store_.ForgetNode(node_);
  store_.NodeSeen(node_, now_ms_());
}

void SessionRegistry::Heartbeat() {
  if (left_) return;
  try {
    store_.NodeSeen(node_, now_ms_());
    // Retries the failed drops, newest first. A drop that throws again stops the loop and stays in
    // the list for the next heartbeat.
    while (!undropped_.empty()) {
      store_.DropSession(undropped_.back());
      undropped_.pop_back();
    }
  } catch (const std::exception& e) {
    std::cerr << "freightd: node heartbeat failed: " << e.what() << "\n";
  }
}

void SessionRegistry::Leave() {
  if (left_) return;
  left_ = true;
  try {
    store_.ForgetNode(node_);
  } catch (const std::exception& e) {
    std::cerr << "freightd: cannot remove this node's sessions from the store: " << e.what() << "\n";
  }
}

void SessionRegistry::Save(SessionRow row) {
  if (left_) return;
  row.node = node_;
  // A session saved again after a failed drop is current: the pending drop would remove it.
  std::erase(undropped_, row.session_id);
  try {
    store_.SaveSession(row);
  } catch (const std::exception& e) {
    std::cerr << "freightd: cannot record session " << row.session_id << ": " << e.what() << "\n";
  }
}

void SessionRegistry::Drop(const std::string& session_id) {
  if (left_) return;
  try {
    store_.DropSession(session_id);
  } catch (const std::exception& e) {
    std::cerr << "freightd: cannot remove session " << session_id << ": " << e.what() << "\n";
    undropped_.push_back(session_id);
  }
}

int64_t SessionRegistry::SeenSinceMs() const {
  // With kNodeLifetime at 30 s and now at 100000 ms, nodes seen at 70000 ms or later count as
  // live.
  return now_ms_() - std::chrono::duration_cast<std::chrono::milliseconds>(kNodeLifetime).count();
}

bool SessionRegistry::LoggedInOnLiveNode(int32_t user_id, const std::string& except_session_id) const {
  return store_.LoggedInOnLiveNode(user_id, SeenSinceMs(), except_session_id);
}

std::vector<SessionRow> SessionRegistry::SessionsOfOtherLiveNodes() const {
  auto rows = store_.SessionsOfLiveNodes(SeenSinceMs());
  // Only the other nodes' rows remain. This node's rows are matched by its name.
  std::erase_if(rows, [this](const SessionRow& row) { return row.node == node_; });
  return rows;
}

}  // namespace freightd

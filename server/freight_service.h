#pragma once
// The freight-information service: SOTP/2.0 sessions over TCP, UDP echo answers, the public
// HTTP endpoints and the loopback admin endpoint. One event-loop thread owns the sessions and the
// store; HTTP threads hand their work to it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "net/service_limits.h"
#include "protocol_limits.h"

namespace freightd {

struct ServiceConfig {
  std::filesystem::path data_dir;
  // Where accounts and notices are kept: empty for the SQLite file in the data folder, or a
  // "postgresql://…" database that several nodes may share.
  std::string store;
  std::string listen_address = "0.0.0.0";
  uint16_t port = 8010;       // SOTP over TCP; 0 picks a free port
  uint16_t echo_port = 6299;  // UDP echo
  uint16_t http_port = 8888;
  uint16_t admin_port = 0;  // loopback only; 0 picks a free port (written to admin.port)
  uint32_t seed = 1;
  double simulate_rate = 0;   // live notices per second from the demo publishers
  int32_t simulate_city = 0;  // the area code they all go to; 0: a random city each
  int simulate_after_s = 0;   // seconds from the start before the first of them
  int simulate_for_s = 0;     // seconds they go on for; 0: for good
  int notices_per_city = 40;
  // The popup-advert query answers the demo's adverts while the data folder has no adverts.json.
  bool demo_adverts = false;
  // nats://host:port: live pushes go out through this bus and reach the sessions of every node
  // listening to it. Empty: the node delivers them to its own sessions directly.
  std::string bus_url;
  // The node's stable name in the session listings of the nodes sharing the store; empty: the
  // host name, ":" and the SOTP port.
  std::string node_name;

  // Limits (see README.md).
  ServiceLimits limits;
  size_t max_search_results = 3000;
  ProtocolLimits protocol;  // searches, stored texts, password hashing and guessing
};

struct ListeningPorts {
  uint16_t tcp = 0, udp = 0, http = 0, admin = 0;
};

class FreightService {
 public:
  explicit FreightService(ServiceConfig config);
  ~FreightService();
  FreightService(const FreightService&) = delete;
  FreightService& operator=(const FreightService&) = delete;

  // Opens the store (seeding a fresh one), binds every socket and starts the threads.
  // Throws std::runtime_error when a port cannot be bound or the store cannot be opened.
  ListeningPorts Start();
  // Stops accepting, closes every connection and joins the threads.
  void Stop();
  // Blocks until Stop() is called from another thread or a signal handler asks to stop.
  void Wait();
  void RequestStop();

  ListeningPorts Ports() const;
  size_t SessionCount() const;
  // SOTP accepts that failed because descriptors ran out (each followed by a rest).
  size_t AcceptsOutOfDescriptors() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace freightd

#pragma once
// What a session client is told when it is made: the servers it may use and how to reach them,
// the transport key, its clock, and whether it probes the servers from the start. The layer above
// builds them from its own settings; this library knows nothing of deployment.
#include <chrono>
#include <string>
#include <vector>

#include "sotp/socket.h"

namespace platform {
class Clock;
}

namespace sotp {

struct SessionOptions {
  std::vector<std::string> servers;  // every known server, in order (addresses or host names)
  std::string fallback_server;       // tried when no probe answered
  std::string excluded_prefix;       // network never used
  int port = 8010;                   // stream port of the service and of connect probes
  int echo_port = 6299;              // datagram port of echo probes
  std::string transport_key;         // 16 bytes
  platform::Clock* clock = nullptr;  // the process clock when null
  bool probe_at_start = true;        // echo and connect probes when constructed
  // Shortest time between the starts of two connection tasks: on this system a refused connect
  // fails at once, so without it an unreachable service would be retried in a busy loop.
  std::chrono::milliseconds task_spacing{1000};
  // Received messages waiting for the dispatch thread; a service that fills the queue is
  // disconnected and the client connects again.
  ReceiveQueueLimits receive_queue;
};

}  // namespace sotp

#pragma once
// Session options for a client of a service on this machine: one address, the deployment's
// transport key, no start-up probes and short spacing between connection tasks. Tests change
// what they need on the copy.
#include <chrono>

#include "deployment/settings.h"
#include "sotp/session_client.h"

namespace testsupport {

inline sotp::SessionOptions LoopbackSessionOptions(int port, int echo_port = 1) {
  sotp::SessionOptions o;
  o.servers = {"127.0.0.1"};
  o.fallback_server = "127.0.0.1";
  o.port = port;
  o.echo_port = echo_port;
  o.transport_key = deployment::Current().transport_key;
  o.probe_at_start = false;
  o.task_spacing = std::chrono::milliseconds(50);
  return o;
}

}  // namespace testsupport

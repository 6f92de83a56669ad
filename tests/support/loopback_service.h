#pragma once
// Settings of a reference service for one test: a fresh data folder, loopback only, and every
// port picked free by the system. Tests change what they need on the copy.
#include "freight_service.h"
#include "support/isolation.h"

namespace testsupport {

inline freightd::ServiceConfig LoopbackServiceConfig() {
  freightd::ServiceConfig config;
  config.data_dir = MakeTempDir("freightd");
  config.listen_address = "127.0.0.1";
  config.port = 0;
  config.echo_port = 0;
  config.http_port = 0;
  return config;
}

}  // namespace testsupport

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
  // The cheapest password hash, and wrong passwords slowing the next logins by milliseconds only:
  // tests that try a wrong password go on at once. Tests of the rules set their own.
  config.protocol.password_cost = {1, 8192};
  config.protocol.guess_delays.address_first = config.protocol.guess_delays.pair_first =
      std::chrono::milliseconds(1);
  config.protocol.guess_delays.address_most = config.protocol.guess_delays.pair_most =
      std::chrono::milliseconds(5);
  config.protocol.guess_delays.account_first = config.protocol.guess_delays.account_most =
      std::chrono::milliseconds(1);
  config.protocol.min_search_interval = std::chrono::milliseconds(0);  // tests search back to back
  return config;
}

}  // namespace testsupport

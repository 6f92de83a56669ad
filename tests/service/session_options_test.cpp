// The session options that the deployment settings give the protocol library.
#include "service/session_options.h"

#include <gtest/gtest.h>

#include "deployment/settings.h"

namespace {

// The settings go in through deployment::Install and are restored to the defaults right after
// reading, before any check, so later tests always see the defaults.
TEST(SessionOptionsTest, DeploymentServersThenNumberedHosts) {
  deployment::Settings settings = deployment::Defaults();
  // The deployed server list is one string with '|' between the hosts.
  settings.servers = "127.0.0.7|127.0.0.8";
  settings.domain = "local.test";
  settings.port = 18010;
  settings.echo_port = 16299;
  settings.transport_key = "0123456789abcdef";
  deployment::Install(settings);
  const sotp::SessionOptions o = service::SessionOptionsFromDeployment();
  deployment::Install(deployment::Defaults());
  // The two listed servers come first, then hosts numbered from 1 under the domain, twelve entries
  // in all; the first listed server is also the fallback.
  EXPECT_EQ(o.servers.size(), 12u);
  EXPECT_EQ(o.servers[1], "127.0.0.8");
  EXPECT_EQ(o.servers[2], "1.local.test");
  EXPECT_EQ(o.fallback_server, "127.0.0.7");
  EXPECT_EQ(o.port, 18010);
  EXPECT_EQ(o.echo_port, 16299);
  EXPECT_EQ(o.transport_key, "0123456789abcdef");
}

}  // namespace

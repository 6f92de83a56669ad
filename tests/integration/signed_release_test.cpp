// A release signed with freightctl, served by freightd, fetched and verified by the update worker.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "freight_service.h"
#include "maintenance/update_launch.h"
#include "support/isolation.h"
#include "support/loopback_service.h"

namespace {

// Runs the command through the shell with popen and collects its standard output in 256-byte
// reads. *status receives the pclose result, which is 0 only when the command exited with 0. If
// popen fails, the output is empty and *status is left as it was, so callers preset it to -1 to
// make the following ASSERT fail.
std::string RunCommand(const std::string& command, int* status) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  if (!pipe) return output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  *status = pclose(pipe);
  return output;
}

TEST(SignedRelease, SignedWithFreightctlServedByFreightdVerifiedByTheClient) {
  const auto ctl = (testsupport::BinaryDir() / "server" / "freightctl").string();
  const auto keys = testsupport::MakeTempDir("keys");
  int status = -1;
  const std::string keygen = RunCommand(ctl + " release-keygen --out " + keys.string(), &status);
  ASSERT_EQ(status, 0) << keygen;
  const auto at = keygen.find("update_public_key=");
  ASSERT_NE(at, std::string::npos) << keygen;
  // 18 is the length of "update_public_key=", so this takes the 64 characters that follow the
  // marker on the keygen output.
  const std::string public_key = keygen.substr(at + 18, 64);

  freightd::ServiceConfig config = testsupport::LoopbackServiceConfig();
  const auto release = testsupport::MakeTempDir("build") / "vovuzozo-1.0.3.6";
  // The temporary stream is flushed and closed at the end of this statement, so the script is
  // complete on disk before release-sign reads it.
  std::ofstream(release) << "#!/bin/sh\nexit 0\n";
  // --serve places the signed release under the service's data_dir, and this must happen before
  // service.Start() so the started service can serve it at the URL below.
  const std::string sign =
      RunCommand(ctl + " release-sign --key " + (keys / "release.key").string() + " --file " +
                     release.string() + " --serve " + config.data_dir.string(),
                 &status);
  ASSERT_EQ(status, 0) << sign;

  freightd::FreightService service(config);
  const auto ports = service.Start();
  // The port is the one Start() reports for HTTP, and the path ends in the release file name that
  // was signed.
  const std::string url = "http://127.0.0.1:" + std::to_string(ports.http) + "/syslog/vovuzozo-1.0.3.6";
  const auto download = testsupport::MakeTempDir("download");

  EXPECT_EQ(maintenance::FetchVerifiedRelease(url, download, public_key),
            maintenance::FetchResult::kVerified);
  EXPECT_TRUE(std::filesystem::exists(maintenance::UpdateExecutablePath(download)));

  // The same release under another key is refused and nothing is kept.
  const auto other = testsupport::MakeTempDir("other");
  const std::string other_keygen = RunCommand(ctl + " release-keygen --out " + other.string(), &status);
  // A second release-keygen run into another directory gives a different public key, so the same
  // signed file no longer verifies.
  const std::string other_key = other_keygen.substr(other_keygen.find("update_public_key=") + 18, 64);
  const auto refused = testsupport::MakeTempDir("refused");
  EXPECT_EQ(maintenance::FetchVerifiedRelease(url, refused, other_key),
            maintenance::FetchResult::kBadSignature);
  // A refused download leaves no update executable behind in the target folder.
  EXPECT_FALSE(std::filesystem::exists(maintenance::UpdateExecutablePath(refused)));
  service.Stop();
}

}  // namespace

/*
 * Tests FetchVerifiedRelease, UpdateExecutablePath and StartUpdateMode against a local
 * ReleaseServer. SetUp publishes a script that writes its own arguments to output_, together with
 * a signature of the script made under a key pair generated for this fixture. A verified fetch
 * must leave an owner-only executable named "qvupdate" and no partial file. Every refused or
 * failed fetch must leave the download folder empty and run nothing.
 */
#include "maintenance/update_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "maintenance/release_signature.h"
#include "release_server.h"
#include "support/isolation.h"
#include "support/wait.h"

namespace maintenance {
namespace {

using testing::ArgumentWriterScript;
using testing::ReleaseServer;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class UpdateLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script's arguments land in output_, so the tests can observe whether anything was
    // started and with what arguments.
    script_ = ArgumentWriterScript(output_.string());
    server_.Put("/release/new", script_);
    // The release is signed with the private key; the client side verifies with public_key_hex
    // from the same pair.
    server_.Put("/release/new.sig", *SignBytes(keys_.private_key_hex, script_));
  }
  bool FolderIsEmpty() const { return std::filesystem::is_empty(folder_); }

  ReleaseServer server_;
  // A new pair for every fixture means no test leans on a fixed key.
  ReleaseKeyPair keys_ = GenerateReleaseKeyPair();
  std::filesystem::path folder_ = testsupport::MakeTempDir("data");
  std::filesystem::path output_ = testsupport::MakeTempDir("out") / "arguments";
  std::string script_;
};

TEST_F(UpdateLaunchTest, ASignedReleaseIsKeptRunnableAndStartedInUpdateMode) {
  ASSERT_EQ(FetchVerifiedRelease(server_.Url("/release/new"), folder_, keys_.public_key_hex),
            FetchResult::kVerified);
  const auto executable = UpdateExecutablePath(folder_);
  EXPECT_EQ(executable, folder_ / "qvupdate");
  EXPECT_EQ(ReadFile(executable), script_);
  // After success only the final name may remain; the ".part" download file must be gone.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "qvupdate.part"));
  struct stat info {};
  ASSERT_EQ(stat(executable.c_str(), &info), 0);
  // 0700 means only the owner may read, write and run it.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The path contains a space and must still arrive as one argument, after "-silentupdate".
  ASSERT_TRUE(StartUpdateMode(executable, "/opt/freight client/vovuzozo"));
  // The program runs on its own, so the test waits for its output instead of reading it at once.
  ASSERT_TRUE(testsupport::WaitFor([&] { return std::filesystem::exists(output_); }));
  EXPECT_EQ(ReadFile(output_), "-silentupdate\n/opt/freight client/vovuzozo\n");
}

TEST_F(UpdateLaunchTest, AnUnprovenReleaseIsDeletedAndNeverRuns) {
  const ReleaseKeyPair stranger = GenerateReleaseKeyPair();
  std::string bad_signature = *SignBytes(keys_.private_key_hex, script_);
  // Flipping one bit of the first byte keeps the length but breaks the signature.
  bad_signature[0] ^= 0x40;
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::string key;
    FetchResult expected;
  } cases[] = {
      {"bad signature", [&] { server_.Put("/release/new.sig", bad_signature); }, keys_.public_key_hex,
       FetchResult::kBadSignature},
      {"signed by another key",
       [&] { server_.Put("/release/new.sig", *SignBytes(stranger.private_key_hex, script_)); },
       keys_.public_key_hex, FetchResult::kBadSignature},
      {"signature as hex text",
       [&] { server_.Put("/release/new.sig", ToHex(*SignBytes(keys_.private_key_hex, script_))); },
       keys_.public_key_hex, FetchResult::kBadSignature},
      {"missing signature", [&] { server_.Remove("/release/new.sig"); }, keys_.public_key_hex,
       FetchResult::kNoSignature},
      {"client knows another key", [] {}, stranger.public_key_hex, FetchResult::kBadSignature},
      {"client has no key", [] {}, "", FetchResult::kNoKey},
      {"missing executable", [&] { server_.Remove("/release/new"); }, keys_.public_key_hex,
       FetchResult::kDownloadFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs again to restore the server after the previous case's arrange. folder_ stays the
    // same, so the emptiness check also proves earlier cases left nothing behind.
    SetUp();
    c.arrange();
    EXPECT_EQ(FetchVerifiedRelease(server_.Url("/release/new"), folder_, c.key), c.expected);
    // Whatever the failure, from missing key to bad signature, the downloaded bytes must not stay
    // in the folder.
    EXPECT_TRUE(FolderIsEmpty());
  }
  // Nothing was started, so nothing wrote the argument file.
  EXPECT_FALSE(std::filesystem::exists(output_));
}

TEST_F(UpdateLaunchTest, WithoutAKeyNothingIsEvenDownloaded) {
  EXPECT_EQ(FetchVerifiedRelease(server_.Url("/release/new"), folder_, ""), FetchResult::kNoKey);
  // The missing key must be caught before any request reaches the server.
  EXPECT_EQ(server_.Requests("/release/new"), 0);
}

TEST_F(UpdateLaunchTest, AnAbortedDownloadLeavesNothing) {
  CCallback stop;
  // The abort is requested before the fetch begins, and the body is 1 MiB (1 << 20 bytes).
  stop.abort_requested = true;
  server_.Put("/release/new", std::string(1 << 20, 'x'));
  EXPECT_EQ(FetchVerifiedRelease(server_.Url("/release/new"), folder_, keys_.public_key_hex, &stop),
            FetchResult::kDownloadFailed);
  EXPECT_TRUE(FolderIsEmpty());
}

}  // namespace
}  // namespace maintenance

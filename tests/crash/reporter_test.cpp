// The reporter against loopback hosts: a report that arrives removes the dump, a host that
// trickles its answer is given up at the deadline and the dump stays for the next start.
#include "crash/reporter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "recording_peer.h"
#include "support/isolation.h"

namespace crash_test {
namespace {

using namespace std::chrono_literals;

// A dump and its login file, as the crash handler leaves them.
std::filesystem::path WriteDumpAndLogin() {
  const auto dump = testsupport::MakeTempDir("reporter") / "VOVuzozo.dmp";
  std::ofstream(dump, std::ios::binary) << "VOVUZOZO-CRASH-DUMP 1\nversion 1.0.3.5\n";
  std::ofstream(crash::LoginFileOf(dump), std::ios::binary) << std::string("zhang3\0A1B2C3\0", 14);
  return dump;
}

crash::ReporterOptions Options(uint16_t port) {
  crash::ReporterOptions options;
  options.host = "127.0.0.1";
  options.port = port;
  options.deadline = 2s;
  return options;
}

TEST(Reporter, AReportThatArrivesRemovesTheDumpAndItsLoginFile) {
  RecordingPeer peer;
  const auto dump = WriteDumpAndLogin();
  bool told = false;
  crash::ReporterOptions options = Options(peer.port());
  options.tell_user = [&told](const std::string& text) { told = text == crash::kCrashMessage; };
  EXPECT_EQ(crash::RunReporter({dump.string(), "1.0.3.5"}, options), 0);
  EXPECT_TRUE(told);
  EXPECT_FALSE(std::filesystem::exists(dump));
  EXPECT_FALSE(std::filesystem::exists(crash::LoginFileOf(dump)));
  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].raw.find("name=\"UserName\"\r\n\r\nzhang3\r\n"), std::string::npos);
  EXPECT_NE(requests[0].raw.find("name=\"Machine\"\r\n\r\nA1B2C3\r\n"), std::string::npos);
}

TEST(Reporter, AHostThatTricklesIsGivenUpAtTheDeadlineAndTheDumpStays) {
  TricklingPeer peer;
  const auto dump = WriteDumpAndLogin();
  bool told = false;
  crash::ReporterOptions options = Options(peer.port());
  options.tell_user = [&told](const std::string&) { told = true; };
  const auto started = std::chrono::steady_clock::now();
  // A kept dump is sent without a word to the user.
  EXPECT_EQ(crash::RunReporter({dump.string(), "1.0.3.5", false}, options), 1);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 2s);
  EXPECT_LT(took, 5s) << "the deadline ends the upload, not the trickling host";
  EXPECT_FALSE(told);
  EXPECT_TRUE(std::filesystem::exists(dump));
  EXPECT_TRUE(std::filesystem::exists(crash::LoginFileOf(dump)));
}

// The crashed client's reporter and a new start's may meet on one dump: the one that comes second
// sends nothing and leaves the dump, and the user of a fresh crash is told all the same.
TEST(Reporter, ADumpAnotherReporterIsSendingIsLeftToIt) {
  RecordingPeer peer;
  const auto dump = WriteDumpAndLogin();
  const int other = ::open(dump.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  bool told = false;
  crash::ReporterOptions options = Options(peer.port());
  options.tell_user = [&told](const std::string& text) { told = text == crash::kCrashMessage; };
  EXPECT_EQ(crash::RunReporter({dump.string(), "1.0.3.5"}, options), 1);
  EXPECT_TRUE(told);
  EXPECT_EQ(crash::RunReporter({dump.string(), "1.0.3.5", false}, options), 1);
  ::close(other);
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_TRUE(std::filesystem::exists(dump));
  // Let go of, it is sent.
  EXPECT_EQ(crash::RunReporter({dump.string(), "1.0.3.5", false}, options), 0);
  EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST(Reporter, CommandLinesCarryTheDumpAndVersionOnly) {
  const char* crashed[] = {"vovuzozo", "--crash-report", "/d/VOVuzozo.dmp", "1.0.3.5"};
  const auto request = crash::ParseReporterArguments(4, crashed);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->dump_file, "/d/VOVuzozo.dmp");
  EXPECT_EQ(request->version, "1.0.3.5");
  EXPECT_TRUE(request->tell_user);
  const char* kept[] = {"vovuzozo", "--send-kept-report", "/d/VOVuzozo.dmp", "1.0.3.5"};
  ASSERT_TRUE(crash::ParseReporterArguments(4, kept));
  EXPECT_FALSE(crash::ParseReporterArguments(4, kept)->tell_user);
  // The old form with the account and machine on the command line is no reporter's.
  const char* old[] = {"vovuzozo", "--crash-report", "/d/VOVuzozo.dmp", "zhang3", "A1B2C3", "1.0.3.5"};
  EXPECT_FALSE(crash::ParseReporterArguments(6, old));
}

TEST(Reporter, TheLoginFileIsReadWithinItsBounds) {
  const auto folder = testsupport::MakeTempDir("login");
  const struct {
    const char* name;
    std::string bytes;
    const char* account;
    const char* machine;
  } cases[] = {
      {"whole", std::string("zhang3\0A1B2C3\0", 14), "zhang3", "A1B2C3"},
      {"empty fields", std::string("\0\0", 2), "", ""},
      {"no machine end", std::string("zhang3\0A1B2", 11), "", ""},
      {"endless account", std::string(1 << 20, 'a'), "", ""},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto file = folder / c.name;
    std::ofstream(file, std::ios::binary) << c.bytes;
    const crash::ReportLogin login = crash::ReadReportLogin(file);
    EXPECT_EQ(login.account, c.account) << c.name;
    EXPECT_EQ(login.machine, c.machine) << c.name;
  }
  EXPECT_EQ(crash::ReadReportLogin(folder / "missing").account, "");
}

}  // namespace
}  // namespace crash_test

// End to end: the real client, logged in to a real freightd, crashes on purpose; its report
// reaches the service with the account, the machine identifier, the version and the dump, which
// the operator lists and saves with freightctl.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

#include "command_output.h"
#include "crash/crash_handler.h"
#include "crash/reporter.h"
#include "freight_service.h"
#include "platform/instance_record.h"
#include "platform/process.h"
#include "platform/shared_record.h"
#include "recording_peer.h"
#include "service/machine_id.h"
#include "startup/startup.h"
#include "support/isolation.h"
#include "support/loopback_service.h"
#include "support/wait.h"

namespace crash_test {
namespace {

std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

class ClientCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = testsupport::LoopbackServiceConfig();
    service_ = std::make_unique<freightd::FreightService>(config_);
    ports_ = service_->Start();
    WriteDeployment(ports_.http);
    setenv("VOVUZOZO_SKIN_DIR", (testsupport::SourceDir() / "skin").c_str(), 1);
    // The demo account logs in by itself as soon as the client starts.
    ASSERT_EQ(CommandOutput(std::string(VOVUZOZO_FREIGHTCTL) + " client-save-login --client-data " +
                            Quoted(ClientFolder()) + " --account demo --password demo --auto 1"),
              "saved demo for automatic login\n");
  }
  void TearDown() override {
    service_->Stop();
    unsetenv("VOVUZOZO_DEPLOYMENT");
    unsetenv("VOVUZOZO_SKIN_DIR");
    platform::SharedRecord::Remove(startup::kInstanceRecordName);  // what the crashed clients left
  }
  std::filesystem::path ClientFolder() const { return testsupport::CaseDir() / "data" / "VOVuzozo"; }

  // The deployment settings of the client: the service on loopback, reports to report_port.
  void WriteDeployment(uint16_t report_port) {
    const auto settings = testsupport::CaseDir() / "deployment.ini";
    std::ofstream(settings) << "[service]\nservers=127.0.0.1\nport=" << ports_.tcp
                            << "\necho_port=" << ports_.udp << "\n[web]\nhost=127.0.0.1\nport=" << ports_.http
                            << "\n[report]\nhost=127.0.0.1\nport=" << report_port << "\n";
    setenv("VOVUZOZO_DEPLOYMENT", settings.c_str(), 1);
  }
  // The lines of freightctl's report listing.
  std::vector<std::string> ReportLines() const {
    const std::string listed =
        CommandOutput(std::string(VOVUZOZO_FREIGHTCTL) + " --data " + Quoted(config_.data_dir) + " reports");
    std::vector<std::string> lines;
    std::istringstream lines_in(listed);
    for (std::string line; std::getline(lines_in, line);) lines.push_back(line);
    return lines;
  }

  // Starts the client, windows offscreen and no display, so the reporter tells the user on the
  // error stream; `how` empty: a client that does not crash.
  std::optional<int> StartClient(const std::string& how, const std::filesystem::path& errors) {
    std::vector<std::string> arguments = {
        "-c", "unset VOVUZOZO_NONINTERACTIVE DISPLAY WAYLAND_DISPLAY; exec \"$@\" 2>\"$0\"", errors.string(),
        VOVUZOZO_CRASHABLE_CLIENT};
    if (!how.empty()) arguments.push_back("--test-crash=" + how);
    return platform::StartProgram("/bin/sh", arguments);
  }
  // The client's wait status once it ends, or -1 when it did not end in time (it is killed then).
  static int WaitForEnd(int pid) {
    int status = 0;
    if (!testsupport::WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                              std::chrono::seconds(120))) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return -1;
    }
    return status;
  }
  int RunCrashingClient(const std::string& how, const std::filesystem::path& errors) {
    const std::optional<int> pid = StartClient(how, errors);
    return pid ? WaitForEnd(*pid) : -1;
  }

  freightd::ServiceConfig config_;
  std::unique_ptr<freightd::FreightService> service_;
  freightd::ListeningPorts ports_;
};

TEST_F(ClientCrashTest, TheReportOfEachKindOfCrashReachesTheService) {
  const struct {
    const char* how;
    int signal;
    const char* function;  // where the dump reader places the crash
  } cases[] = {
      {"null-write", SIGSEGV, "CrashByNullWrite"},
      {"abort", SIGABRT, "CrashByAbort"},
      {"throw", SIGABRT, "CrashByUncaughtException"},
  };
  const std::string machine = service::MachineIdentifier();
  const std::string freightctl = std::string(VOVUZOZO_FREIGHTCTL) + " --data " + Quoted(config_.data_dir);
  size_t reported = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const auto errors = testsupport::CaseDir() / (std::string(c.how) + "-errors.txt");

    const int status = RunCrashingClient(c.how, errors);
    ASSERT_NE(status, -1) << "the client did not end\n" << ReadAll(errors);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << ReadAll(errors);
    EXPECT_EQ(WEXITSTATUS(status), crash::kCrashExitBase + c.signal) << ReadAll(errors);
    EXPECT_NE(ReadAll(errors).find(crash::kCrashMessage), std::string::npos) << ReadAll(errors);
    EXPECT_FALSE(std::filesystem::exists(ClientFolder() / crash::kDumpFileName));

    // The listing gains one line, this crash's report, after those of the crashes before.
    const std::vector<std::string> lines = ReportLines();
    ++reported;
    ASSERT_EQ(lines.size(), reported) << ReadAll(errors);
    std::smatch report;
    ASSERT_TRUE(
        std::regex_match(lines.back(), report, std::regex("(\\d+-\\d+-VOVuzozo\\.dmp) (\\d+) bytes (.*)")))
        << lines.back();
    EXPECT_EQ(report[3].str(), "UserName=demo Machine=" + machine + " FileName=VOVuzozo.dmp Serial=1.0.3.5");

    const auto dump = testsupport::CaseDir() / (std::string(c.how) + ".dmp");
    CommandOutput(freightctl + " report --name " + report[1].str() + " --out " + Quoted(dump));
    const std::string bytes = ReadAll(dump);
    EXPECT_EQ(std::to_string(bytes.size()), report[2].str());
    EXPECT_EQ(bytes.rfind("VOVUZOZO-CRASH-DUMP 1\nversion 1.0.3.5\n", 0), 0u);

    const std::string readable = ReadableDump(dump);
    EXPECT_NE(readable.find(c.function), std::string::npos) << readable;
  }
}

// A crash whose report cannot reach its host keeps the dump; the next start of the client sends it
// (from its own reporter process) with the login of the crashed run, and the dump is gone then.
TEST_F(ClientCrashTest, TheNextStartSendsADumpKeptFromAFailedUpload) {
  const auto errors = testsupport::CaseDir() / "errors.txt";
  {
    ClosedPort nobody;
    WriteDeployment(nobody.port());
    const int status = RunCrashingClient("abort", errors);
    ASSERT_NE(status, -1) << "the client did not end\n" << ReadAll(errors);
    ASSERT_TRUE(WIFEXITED(status)) << ReadAll(errors);
    EXPECT_EQ(WEXITSTATUS(status), crash::kCrashExitBase + SIGABRT) << ReadAll(errors);
  }
  const auto dump_file = ClientFolder() / crash::kDumpFileName;
  ASSERT_TRUE(std::filesystem::exists(dump_file)) << ReadAll(errors);
  ASSERT_TRUE(std::filesystem::exists(crash::LoginFileOf(dump_file)));
  const std::string kept = ReadAll(dump_file);
  EXPECT_TRUE(ReportLines().empty());

  // The next start, with the report host back; it runs until the test ends it.
  WriteDeployment(ports_.http);
  const auto next_errors = testsupport::CaseDir() / "next-errors.txt";
  const std::optional<int> pid = StartClient("", next_errors);
  ASSERT_TRUE(pid);
  const bool sent =
      testsupport::WaitFor([&] { return ReportLines().size() == 1 && !std::filesystem::exists(dump_file); },
                           std::chrono::seconds(60));
  ::kill(*pid, SIGTERM);
  ::waitpid(*pid, nullptr, 0);
  ASSERT_TRUE(sent) << ReadAll(next_errors);
  EXPECT_FALSE(std::filesystem::exists(crash::LoginFileOf(dump_file)));

  std::smatch report;
  const std::string line = ReportLines().front();
  ASSERT_TRUE(std::regex_match(line, report, std::regex("(\\d+-\\d+-VOVuzozo\\.dmp) (\\d+) bytes (.*)")))
      << line;
  EXPECT_EQ(report[3].str(), "UserName=demo Machine=" + service::MachineIdentifier() +
                                 " FileName=VOVuzozo.dmp Serial=1.0.3.5");
  const auto received = testsupport::CaseDir() / "received.dmp";
  CommandOutput(std::string(VOVUZOZO_FREIGHTCTL) + " --data " + Quoted(config_.data_dir) + " report --name " +
                report[1].str() + " --out " + Quoted(received));
  EXPECT_EQ(ReadAll(received), kept);
  EXPECT_EQ(ReadAll(next_errors).find(crash::kCrashMessage), std::string::npos)
      << "the user was told already";
}

// While a crashed client waits for its report (a host that trickles its answer, as it would wait
// for the user to read the crash message), a new start is not told the client is running: it
// starts and takes the single-instance record; the crashed client ends by its report's deadline.
TEST_F(ClientCrashTest, ANewStartIsNotHeldOffWhileACrashWaitsForItsReport) {
  TricklingPeer slow_host;
  WriteDeployment(slow_host.port());
  setenv("VOVUZOZO_REPORT_DEADLINE_MS", "20000", 1);
  const auto errors = testsupport::CaseDir() / "crashed-errors.txt";
  const std::optional<int> crashed = StartClient("abort", errors);
  unsetenv("VOVUZOZO_REPORT_DEADLINE_MS");
  ASSERT_TRUE(crashed);
  // The reporter runs: the user has been told.
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return ReadAll(errors).find(crash::kCrashMessage) != std::string::npos; },
                           std::chrono::seconds(60)))
      << ReadAll(errors);

  const auto next_errors = testsupport::CaseDir() / "next-errors.txt";
  const std::optional<int> next = StartClient("", next_errors);
  ASSERT_TRUE(next);
  const bool started = testsupport::WaitFor(
      [&] {
        return platform::ReadInstanceProcessId(startup::kInstanceRecordName) == static_cast<uint32_t>(*next);
      },
      std::chrono::seconds(15));
  int status = 0;
  const bool crashed_still_waiting = ::waitpid(*crashed, &status, WNOHANG) == 0;
  ::kill(*next, SIGTERM);
  ::waitpid(*next, nullptr, 0);
  EXPECT_TRUE(started) << ReadAll(next_errors);
  EXPECT_TRUE(crashed_still_waiting) << "the crashed client ended before the new start was tried";

  status = WaitForEnd(*crashed);
  ASSERT_TRUE(WIFEXITED(status)) << ReadAll(errors);
  EXPECT_EQ(WEXITSTATUS(status), crash::kCrashExitBase + SIGABRT);
  EXPECT_TRUE(std::filesystem::exists(ClientFolder() / crash::kDumpFileName)) << "kept for a later start";
}

}  // namespace
}  // namespace crash_test

// End to end: the real client, logged in to a real freightd, crashes on purpose; its report
// reaches the service with the account, the machine identifier, the version and the dump, which
// the operator lists and saves with freightctl.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "command_output.h"
#include "crash/crash_handler.h"
#include "crash/reporter.h"
#include "freight_service.h"
#include "platform/process.h"
#include "platform/shared_record.h"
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
    const freightd::ListeningPorts ports = service_->Start();
    const auto settings = testsupport::CaseDir() / "deployment.ini";
    std::ofstream(settings) << "[service]\nservers=127.0.0.1\nport=" << ports.tcp
                            << "\necho_port=" << ports.udp << "\n[web]\nhost=127.0.0.1\nport=" << ports.http
                            << "\n[report]\nhost=127.0.0.1\nport=" << ports.http << "\n";
    setenv("VOVUZOZO_DEPLOYMENT", settings.c_str(), 1);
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

  // The client, windows offscreen and no display, so the reporter tells the user on the error
  // stream; returns its wait status, or -1 when it did not end in time.
  int RunCrashingClient(const std::string& how, const std::filesystem::path& errors) {
    auto pid = platform::StartProgram(
        "/bin/sh", {"-c", "unset VOVUZOZO_NONINTERACTIVE DISPLAY WAYLAND_DISPLAY; exec \"$@\" 2>\"$0\"",
                    errors.string(), VOVUZOZO_CRASHABLE_CLIENT, "--test-crash=" + how});
    if (!pid) return -1;
    int status = 0;
    if (!testsupport::WaitFor([&] { return ::waitpid(*pid, &status, WNOHANG) == *pid; },
                              std::chrono::seconds(120))) {
      ::kill(*pid, SIGKILL);
      ::waitpid(*pid, nullptr, 0);
      return -1;
    }
    return status;
  }

  freightd::ServiceConfig config_;
  std::unique_ptr<freightd::FreightService> service_;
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
    const std::string listed = CommandOutput(freightctl + " reports");
    std::vector<std::string> lines;
    std::istringstream lines_in(listed);
    for (std::string line; std::getline(lines_in, line);) lines.push_back(line);
    ++reported;
    ASSERT_EQ(lines.size(), reported) << listed << ReadAll(errors);
    std::smatch report;
    ASSERT_TRUE(
        std::regex_match(lines.back(), report, std::regex("(\\d+-\\d+-VOVuzozo\\.dmp) (\\d+) bytes (.*)")))
        << listed;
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

}  // namespace
}  // namespace crash_test

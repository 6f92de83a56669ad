// freightd's command line: the settings it runs with, and the answers that end it at once; and
// freightctl's answers to a mistyped command line.
#include "freightd_options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/isolation.h"

namespace {

using freightd::FreightdAction;

freightd::FreightdOptions Parse(std::vector<const char*> arguments) {
  // Prepends the program name so the list reads like argv with its first entry. The vector is
  // taken by value, so the insert leaves the caller's list alone, and data() points into this
  // copy, which lives until the parse returns.
  arguments.insert(arguments.begin(), "freightd");
  return freightd::ParseFreightdOptions(static_cast<int>(arguments.size()), arguments.data());
}

// Each option must land in its own config field. The values sit at the edges of what is accepted:
// port 0 and http port 65535 pass, while 65536 is refused in the next test.
TEST(FreightdOptions, SettingsComeFromTheirOptions) {
  const auto options = Parse({"--data", "/var/lib/freightd", "--listen", "127.0.0.1", "--port", "0",
                              "--echo-port", "7000", "--http-port", "65535", "--admin-port", "9000", "--seed",
                              "7", "--simulate", "2.5", "--demo-adverts", "--bus", "nats://10.0.0.5:4222"});
  // Asserted so that the field checks below never run on a usage error; the parser's text is
  // printed to show why it refused.
  ASSERT_EQ(options.action, FreightdAction::kRun) << options.text;
  EXPECT_EQ(options.config.data_dir, "/var/lib/freightd");
  EXPECT_EQ(options.config.listen_address, "127.0.0.1");
  EXPECT_EQ(options.config.port, 0);
  EXPECT_EQ(options.config.echo_port, 7000);
  EXPECT_EQ(options.config.http_port, 65535);
  EXPECT_EQ(options.config.admin_port, 9000);
  EXPECT_EQ(options.config.seed, 7u);
  EXPECT_DOUBLE_EQ(options.config.simulate_rate, 2.5);
  EXPECT_TRUE(options.config.demo_adverts);
  EXPECT_EQ(options.config.bus_url, "nats://10.0.0.5:4222");
  // A node name is kept exactly as given, including non-ASCII text.
  EXPECT_EQ(Parse({"--data", "d", "--node", "北京-1"}).config.node_name, "北京-1");
  // The simulation's city by name or by area code, with or without its leading zero.
  EXPECT_EQ(Parse({"--data", "d"}).config.simulate_city, 0);
  // All three spellings resolve to area code 10: the city name, the code without its leading zero,
  // and the code with it.
  for (const char* city : {"北京", "10", "010"}) {
    EXPECT_EQ(Parse({"--data", "d", "--simulate-city", city}).config.simulate_city, 10) << city;
  }
  EXPECT_EQ(Parse({"--data", "d", "--simulate-city", "石家庄"}).config.simulate_city, 311);
  const auto planned = Parse({"--data", "d", "--simulate-after", "60", "--simulate-for", "30"}).config;
  EXPECT_EQ(planned.simulate_after_s, 60);
  EXPECT_EQ(planned.simulate_for_s, 30);
  // The limits land in three groups: connections, http and reports. A report allowance of 0
  // uploads a day is accepted, unlike a connection limit of 0. The login deadline is given in
  // whole seconds and stored as std::chrono::seconds.
  const auto limits = Parse({"--data", "d", "--max-connections", "100", "--max-connections-per-address", "5",
                             "--login-deadline", "12", "--http-connections-per-address", "3",
                             "--reports-per-address", "0", "--report-retention-days", "7"})
                          .config.limits;
  EXPECT_EQ(limits.connections.max_connections, 100u);
  EXPECT_EQ(limits.connections.max_connections_per_address, 5u);
  EXPECT_EQ(limits.connections.login_deadline, std::chrono::seconds(12));
  EXPECT_EQ(limits.http.max_connections_per_address, 3u);
  EXPECT_EQ(limits.reports.uploads_per_address_per_day, 0);
  EXPECT_EQ(limits.reports.retention_days, 7);

  // With only --data given, the ports must equal those of a default-constructed ServiceConfig, so
  // the parser leaves unset fields at their defaults.
  const auto defaults = Parse({"--data", "d"});
  ASSERT_EQ(defaults.action, FreightdAction::kRun);
  EXPECT_EQ(defaults.config.port, freightd::ServiceConfig{}.port);
  EXPECT_EQ(defaults.config.http_port, freightd::ServiceConfig{}.http_port);
}

TEST(FreightdOptions, EachCommandLineGetsItsAnswer) {
  struct Case {
    std::vector<const char*> arguments;
    FreightdAction action;
    const char* text_part;  // what the printed text must hold
  };
  const Case cases[] = {
      {{"--help"}, FreightdAction::kHelp, "Usage: freightd --data DIR"},
      {{"-h", "--bogus"}, FreightdAction::kHelp, "--version"},
      {{"--version"}, FreightdAction::kVersion, "freightd "},
      {{}, FreightdAction::kUsageError, "missing --data"},
      {{"--data", "d", "--bogus"}, FreightdAction::kUsageError, "unrecognized option '--bogus'"},
      {{"--data", "d", "stray"}, FreightdAction::kUsageError, "unexpected argument 'stray'"},
      {{"--data"}, FreightdAction::kUsageError, "option '--data' requires an argument"},
      {{"--data", "d", "--port", "65536"}, FreightdAction::kUsageError, "invalid value '65536' for '--port'"},
      {{"--data", "d", "--port", "80x"}, FreightdAction::kUsageError, "'--port'"},
      {{"--data", "d", "--seed", "-1"}, FreightdAction::kUsageError, "'--seed'"},
      {{"--data", "d", "--seed", "seven"}, FreightdAction::kUsageError, "'--seed'"},
      {{"--data", "d", "--simulate", "nan"}, FreightdAction::kUsageError, "'--simulate'"},
      {{"--data", "d", "--simulate", "-1"}, FreightdAction::kUsageError, "'--simulate'"},
      {{"--data", "d", "--simulate-city", "亚特兰蒂斯"}, FreightdAction::kUsageError, "'--simulate-city'"},
      {{"--data", "d", "--simulate-city", "0"}, FreightdAction::kUsageError, "'--simulate-city'"},
      {{"--data", "d", "--simulate-city", ""}, FreightdAction::kUsageError, "'--simulate-city'"},
      {{"--data", "d", "--simulate-for", "-5"}, FreightdAction::kUsageError, "'--simulate-for'"},
      {{"--data", "d", "--simulate-after", "1.5"}, FreightdAction::kUsageError, "'--simulate-after'"},
      {{"--data", "d", "--bus", "10.0.0.5:4222"}, FreightdAction::kUsageError, "'--bus'"},
      // A node's name is one column of the session listing.
      {{"--data", "d", "--node", ""}, FreightdAction::kUsageError, "'--node'"},
      {{"--data", "d", "--node", "a\tb"}, FreightdAction::kUsageError, "'--node'"},
      // A limit of no connections would shut the service; a deadline of none would close every one.
      {{"--data", "d", "--max-connections", "0"}, FreightdAction::kUsageError, "'--max-connections'"},
      {{"--data", "d", "--max-connections-per-address", "-3"},
       FreightdAction::kUsageError,
       "'--max-connections-per-address'"},
      {{"--data", "d", "--login-deadline", "0"}, FreightdAction::kUsageError, "'--login-deadline'"},
      {{"--data", "d", "--http-connections-per-address", "x"},
       FreightdAction::kUsageError,
       "'--http-connections"},
      {{"--data", "d", "--report-retention-days", "99999"},
       FreightdAction::kUsageError,
       "'--report-retention-days'"},
  };
  // The arguments are joined with spaces only to label failures.
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.arguments) line += std::string(a) + " ";
    const auto options = Parse(c.arguments);
    EXPECT_EQ(options.action, c.action) << line;
    EXPECT_NE(options.text.find(c.text_part), std::string::npos) << line << "\n" << options.text;
    // Every usage error must also point the user to --help, whatever its own message.
    if (c.action == FreightdAction::kUsageError) {
      EXPECT_NE(options.text.find("Try 'freightd --help'"), std::string::npos) << line;
    }
  }
}

TEST(FreightdOptions, UsageErrorsEndWithStatusTwo) {
  // Capture starts before the call, so whatever FinishWithoutRunning prints is caught. A usage
  // error gives status 2 on stderr, and help gives status 0 on stdout.
  testing::internal::CaptureStderr();
  EXPECT_EQ(freightd::FinishWithoutRunning(Parse({"--bogus"})), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("--bogus"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(freightd::FinishWithoutRunning(Parse({"--help"})), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Usage: freightd"), std::string::npos);
}

// Runs freightctl of this build with the arguments; its exit status and what it wrote to stderr.
std::pair<int, std::string> RunFreightctl(const std::string& arguments) {
  // When no build directory is set, it falls back to three levels above the running test binary:
  // /b/tests/integration/t gives /b.
  auto build = testsupport::BinaryDir();
  if (build.empty())
    build = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path();
  // The redirections apply left to right. 2>&1 first points stderr at the pipe, then >/dev/null
  // sends stdout away, so only stderr is read back. The arguments reach the shell unquoted.
  const std::string command =
      (build / "server" / "freightctl").string() + " " + arguments + " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose returns a wait status. A freightctl ended by a signal rather than by exit reports -1,
  // which never equals the expected 2.
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(FreightctlCommandLine, MistakesAreNamedAndEndWithStatusTwo) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"--data d sessions --acount demo", "unrecognized option '--acount'"},
      {"--bogus", "unrecognized option '--bogus'"},
      {"--data d kick --account", "option '--account' requires an argument"},
      {"--data d nosuch", "unknown command 'nosuch'"},
      {"", "missing COMMAND"},
  };
  // Each mistake must end with status 2, name the fault, and point to --help. The empty argument
  // string must be refused for its missing command.
  for (const Case& c : cases) {
    const auto [status, error] = RunFreightctl(c.arguments);
    EXPECT_EQ(status, 2) << c.arguments;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.arguments << ": " << error;
    EXPECT_NE(error.find("Try 'freightctl --help'"), std::string::npos) << c.arguments;
  }
}

}  // namespace

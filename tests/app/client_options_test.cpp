// The client's command line: what runs, what prints and ends, and what is refused.
#include "app/client_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/web_endpoints.h"

namespace {

using app::ClientAction;

// Puts the program name in front as the first argument, the way main receives its arguments, so
// each case lists only what follows it.
app::ClientOptions Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "vovuzozo");
  return app::ParseClientOptions(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ClientOptions, EachCommandLineGetsItsAction) {
  struct Case {
    std::vector<const char*> arguments;
    ClientAction action;
  };
  // Cases run in order below. The update copy's -silentupdate is honoured only as the first
  // switch, whatever its path holds, even when both come in one argument.
  const Case cases[] = {
      {{}, ClientAction::kRun},
      {{"--help"}, ClientAction::kHelp},
      {{"-h"}, ClientAction::kHelp},
      {{"--version"}, ClientAction::kVersion},
      {{"--version", "--help"}, ClientAction::kVersion},  // the first one asked wins
      {{"--verbose"}, ClientAction::kUsageError},
      {{"-x"}, ClientAction::kUsageError},
      {{"--help=1"}, ClientAction::kUsageError},
      {{"extra"}, ClientAction::kUsageError},
      {{"--bogus", "--help"}, ClientAction::kUsageError},
      // The update copy's own command line, even where its path looks like an option.
      {{"-silentupdate", "/opt/vovuzozo/vovuzozo"}, ClientAction::kRun},
      {{"-silentupdate", "/home/u/--help/vovuzozo"}, ClientAction::kRun},
      {{"-silentupdate /opt/my  client/vovuzozo"}, ClientAction::kRun},
      {{"x", "-silentupdate", "/opt/vovuzozo"}, ClientAction::kUsageError},
  };
  for (const Case& c : cases) {
    std::string line;
    // Builds the argument line so a failing expectation shows which case it came from.
    for (const char* a : c.arguments) line += std::string(a) + " ";
    EXPECT_EQ(Parse(c.arguments).action, c.action) << line;
  }
}

TEST(ClientOptions, SwitchesThatAnotherPartReadsAreLetThrough) {
  // Only switches starting with this text are let through; one taking a value is refused bare, and
  // a normal parse without the list treats it as unknown.
  const std::string_view extra[] = {"--test-crash="};
  const auto parse = [&](std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "vovuzozo");
    return app::ParseClientOptions(static_cast<int>(arguments.size()), arguments.data(), extra).action;
  };
  EXPECT_EQ(parse({"--test-crash=null"}), ClientAction::kRun);
  EXPECT_EQ(parse({"--test-crash=null", "--version"}), ClientAction::kVersion);
  EXPECT_EQ(parse({"--test-crash"}), ClientAction::kUsageError);
  EXPECT_EQ(parse({"--test-crash=null", "--bogus"}), ClientAction::kUsageError);
  EXPECT_EQ(Parse({"--test-crash=null"}).action, ClientAction::kUsageError);  // unknown to a normal build
}

TEST(ClientOptions, AnswersNameTheProgramAndWhatWentWrong) {
  // The version text is the program name, a space, the version and a newline.
  EXPECT_EQ(Parse({"--version"}).text, std::string("vovuzozo ") + service::kClientVersion + "\n");
  const std::string help = Parse({"--help"}).text;
  // rfind from position 0 returning 0 checks that the text begins with the given words.
  EXPECT_EQ(help.rfind("用法：vovuzozo", 0), 0u) << help;
  EXPECT_NE(help.find("--version"), std::string::npos);

  const app::ClientOptions unknown = Parse({"--verbose"});
  EXPECT_EQ(unknown.text.rfind("vovuzozo：", 0), 0u) << unknown.text;
  EXPECT_NE(unknown.text.find("--verbose"), std::string::npos) << unknown.text;
  EXPECT_NE(unknown.text.find("vovuzozo --help"), std::string::npos) << unknown.text;
  EXPECT_NE(Parse({"extra"}).text.find("extra"), std::string::npos);
}

TEST(ClientOptions, UsageErrorsEndWithStatusTwoAndTheRestWithZero) {
  // A usage error is written to standard error and ends with 2; the version goes to standard
  // output, exactly as the parser's text.
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::FinishWithoutRunning(Parse({"--verbose"})), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("--verbose"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(app::FinishWithoutRunning(Parse({"--version"})), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Parse({"--version"}).text);
}

}  // namespace

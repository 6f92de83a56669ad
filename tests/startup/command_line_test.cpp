/*
 * Checks how the raw command line is read: ParseCommandLine picks update mode only when the text
 * begins with the exact lowercase switch, and keeps everything after the one following space as
 * the installed path, inner and trailing spaces included. JoinArguments rebuilds that text from
 * argv without the program name.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

namespace {

using startup::Mode;

TEST(CommandLine, UpdateSwitchOnlyAtTheVeryStart) {
  struct Case {
    std::string raw;
    Mode mode;
    std::string installed_path;
  };
  // Text before the switch, a leading space, other letter case and a cut-short switch all give
  // normal mode with no path; a bare switch, with or without one trailing space, gives update mode
  // and an empty path.
  const Case cases[] = {
      {"", Mode::Normal, ""},
      {"-silentupdate /opt/vovuzozo/vovuzozo", Mode::Update, "/opt/vovuzozo/vovuzozo"},
      {"-silentupdate /home/u/My Programs/freight client/vovuzozo", Mode::Update,
       "/home/u/My Programs/freight client/vovuzozo"},
      {"-silentupdate /opt/a  b ", Mode::Update, "/opt/a  b "},
      {"-silentupdate", Mode::Update, ""},
      {"-silentupdate ", Mode::Update, ""},
      {"x -silentupdate /opt/vovuzozo", Mode::Normal, ""},
      {" -silentupdate /opt/vovuzozo", Mode::Normal, ""},
      {"-SilentUpdate /opt/vovuzozo", Mode::Normal, ""},
      {"-silentupdat", Mode::Normal, ""},
  };
  for (const auto& c : cases) {
    const auto line = startup::ParseCommandLine(c.raw);
    EXPECT_EQ(line.mode, c.mode) << "[" << c.raw << "]";
    EXPECT_EQ(line.installed_path, c.installed_path) << "[" << c.raw << "]";
  }
}

TEST(CommandLine, ArgumentsJoinIntoTheRawLine) {
  const char* none[] = {"vovuzozo"};
  EXPECT_EQ(startup::JoinArguments(1, none), "");
  const char* split[] = {"qvupdate", "-silentupdate", "/opt/my", "client/vovuzozo"};
  EXPECT_EQ(startup::JoinArguments(4, split), "-silentupdate /opt/my client/vovuzozo");
  const char* whole[] = {"qvupdate", "-silentupdate /opt/my  client/vovuzozo"};
  EXPECT_EQ(startup::ParseCommandLine(startup::JoinArguments(2, whole)).installed_path,
            "/opt/my  client/vovuzozo");
}

}  // namespace

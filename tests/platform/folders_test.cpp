/*
 * Checks how the platform layer finds its folders under the per-case environment from
 * testsupport::CaseDir, where HOME and the XDG variables point inside the case folder. Folder
 * results carry a trailing separator, which is why the expected paths end in "". The cases cover
 * the fallbacks required by the XDG rules, the running executable's path, parsing of
 * user-dirs.dirs text and the private fallback runtime folder.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/isolation.h"

namespace {

TEST(Folders, DataAndConfigFolderFollowXdgVariables) {
  const auto data = testsupport::CaseDir() / "data";
  EXPECT_EQ(platform::DataFolder(), data / "VOVuzozo" / "");
  EXPECT_EQ(platform::ConfigFolder(), testsupport::CaseDir() / "config" / "VOVuzozo" / "");

  // Unset or relative values fall back to the home folder, as the XDG rules say.
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(platform::DataFolder(), testsupport::CaseDir() / "home" / ".local" / "share" / "VOVuzozo" / "");
  // A relative value counts as unset, so the home-based default is used.
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(platform::ConfigFolder(), testsupport::CaseDir() / "home" / ".config" / "VOVuzozo" / "");
}

TEST(Folders, ProgramPathIsTheRunningExecutable) {
  const auto path = platform::ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.filename(), "test_platform");
  EXPECT_EQ(platform::ProgramFolder(), path.parent_path() / "");
}

TEST(Folders, DesktopFolderFromUserDirs) {
  const std::filesystem::path home = "/home/u";
  struct Case {
    std::string text;
    std::filesystem::path desktop;
  };
  // "$HOME" is expanded only when followed by "/" or the closing quote, so "$HOMEBREW" yields
  // nothing. Relative paths and a missing closing quote also yield an empty path, while escaped
  // quotes are unescaped.
  const Case cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop"},
      {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/\xE6\xA1\x8C\xE9\x9D\xA2\"\n",
       "/home/u/\xE6\xA1\x8C\xE9\x9D\xA2"},
      {"XDG_DESKTOP_DIR=\"/srv/desk top\"", "/srv/desk top"},
      {"XDG_DESKTOP_DIR=\"$HOME/my \\\"desk\\\"\"", "/home/u/my \"desk\""},
      {"XDG_DESKTOP_DIR=\"$HOME/\"", "/home/u"},
      {"XDG_DESKTOP_DIR=\"relative/desk\"", ""},
      {"XDG_DESKTOP_DIR=\"$HOMEBREW/desk\"", ""},
      {"XDG_DESKTOP_DIR=\"$HOME/unterminated", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::DesktopFolderFromUserDirs(c.text, home), c.desktop) << c.text;
  }
}

TEST(Folders, DesktopFolderReadsUserDirsElseDesktopInHome) {
  const auto home = testsupport::CaseDir() / "home";
  // With no user-dirs.dirs in the config folder the desktop is Desktop under home. Once the file
  // is written, its value is used instead.
  EXPECT_EQ(platform::DesktopFolder(), home / "Desktop" / "");
  std::ofstream(testsupport::CaseDir() / "config" / "user-dirs.dirs")
      << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  EXPECT_EQ(platform::DesktopFolder(), home / "Schreibtisch" / "");
}

TEST(Folders, RuntimeFolderFallsBackToPrivateTmpFolder) {
  EXPECT_EQ(platform::RuntimeFolder(), testsupport::CaseDir() / "runtime");
  unsetenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  const auto folder = platform::RuntimeFolder(&ec);
  ASSERT_FALSE(ec) << ec.message();
  // Without XDG_RUNTIME_DIR the folder is made under /tmp with the uid in its name. It must be a
  // real directory (lstat does not follow links) with no group or other permission bits.
  EXPECT_EQ(folder, "/tmp/vovuzozo-" + std::to_string(getuid()));
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 077, 0u);
}

}  // namespace

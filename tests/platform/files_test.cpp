/*
 * Exercises the platform file helpers inside temporary folders made by testsupport::MakeTempDir.
 * The functions under test return an error value that tests false on success, which is why
 * successes are asserted with FALSE and failures with TRUE. ReadAll and CountEntries inspect the
 * results, showing both the bytes written and that no extra files are left in the folder.
 * ReplaceFile is checked for byte-exact copies, copied permission bits, failures that leave the
 * target as it was, and replacing a program that is running.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "support/isolation.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

void WriteText(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Counts every entry, so a leftover temporary file of any name changes the result.
size_t CountEntries(const std::filesystem::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(Files, FindChildIgnoringCase) {
  const auto folder = testsupport::MakeTempDir("find");
  std::filesystem::create_directory(folder / "skin");
  std::filesystem::create_directory(folder / "Plugs");
  std::filesystem::create_directory(folder / "PLUGS");
  struct Case {
    std::string name;
    std::string found;
  };
  const Case cases[] = {
      {"Skin", "skin"},   {"SKIN", "skin"},
      {"skin", "skin"},   {"plugs", "PLUGS"},  // no exact match: the same choice on every call
      {"Plugs", "Plugs"},                      // an exact match wins
      {"skins", ""},      {"ski", ""},
  };
  for (const auto& c : cases) {
    const auto found = platform::FindChildIgnoringCase(folder, c.name);
    EXPECT_EQ(found.empty() ? "" : found.filename().string(), c.found) << c.name;
  }
  // A missing folder yields an empty path, not an error.
  EXPECT_TRUE(platform::FindChildIgnoringCase(folder / "missing", "skin").empty());
}

TEST(Files, CreateFolderPathCreatesParentsAndAcceptsExisting) {
  const auto root = testsupport::MakeTempDir("create");
  EXPECT_FALSE(platform::CreateFolderPath(root / "a" / "b" / "c"));
  EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b" / "c"));
  EXPECT_FALSE(platform::CreateFolderPath(root / "a" / "b"));
  WriteText(root / "file", "x");
  // A regular file standing at the path, or anywhere along it, makes creation fail. An existing
  // folder does not.
  EXPECT_TRUE(platform::CreateFolderPath(root / "file"));
  EXPECT_TRUE(platform::CreateFolderPath(root / "file" / "below"));
}

TEST(Files, ReplaceFileCopiesBytesAndRunBits) {
  const auto folder = testsupport::MakeTempDir("replace");
  std::string payload(200000, '\0');
  // Multiplying by 7 wraps through every byte value, embedded zeros included, so a copy that
  // stopped at a zero byte or translated line ends would not compare equal.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  WriteText(folder / "new", payload);
  std::filesystem::permissions(folder / "new", std::filesystem::perms(0755));
  WriteText(folder / "installed", "old");
  std::filesystem::permissions(folder / "installed", std::filesystem::perms(0600));

  ASSERT_FALSE(platform::ReplaceFile(folder / "new", folder / "installed"));
  EXPECT_EQ(ReadAll(folder / "installed"), payload);
  // The permissions come from the source (0755), not from the target's earlier 0600.
  EXPECT_EQ(std::filesystem::status(folder / "installed").permissions(), std::filesystem::perms(0755));
  // Only "new" and "installed" may remain.
  EXPECT_EQ(CountEntries(folder), 2u) << "no temporary file is left behind";

  // A target that does not exist yet is created.
  ASSERT_FALSE(platform::ReplaceFile(folder / "new", folder / "fresh"));
  EXPECT_EQ(ReadAll(folder / "fresh"), payload);
}

TEST(Files, ReplaceFileFailureLeavesTargetUntouched) {
  const auto folder = testsupport::MakeTempDir("replace-fail");
  WriteText(folder / "installed", "old");
  EXPECT_TRUE(platform::ReplaceFile(folder / "missing", folder / "installed"));
  EXPECT_TRUE(platform::ReplaceFile(folder, folder / "installed")) << "a folder is not copied";
  EXPECT_TRUE(platform::ReplaceFile(folder / "installed", folder / "no-such-folder" / "x"));
  EXPECT_EQ(ReadAll(folder / "installed"), "old");
  // After all three failures the folder holds just "installed", still reading "old".
  EXPECT_EQ(CountEntries(folder), 1u);
}

TEST(Files, ReplaceFileReplacesARunningProgram) {
  const auto folder = testsupport::MakeTempDir("running");
  // A copy of sleep runs from the target path while it is replaced. Writing into a running
  // executable in place fails with ETXTBSY, so success shows the target is not reopened for
  // writing.
  ASSERT_FALSE(platform::ReplaceFile("/usr/bin/sleep", folder / "client"));
  auto pid = platform::StartProgram(folder / "client", {"30"});
  ASSERT_TRUE(pid);
  WriteText(folder / "update", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(folder / "update", std::filesystem::perms(0755));

  EXPECT_FALSE(platform::ReplaceFile(folder / "update", folder / "client"));  // no "text file busy"
  EXPECT_EQ(ReadAll(folder / "client"), "#!/bin/sh\nexit 0\n");
  // Kills and reaps the sleep so no child outlives the test.
  kill(*pid, SIGKILL);
  waitpid(*pid, nullptr, 0);
}

TEST(Files, WriteAtomicallyAndRemove) {
  const auto folder = testsupport::MakeTempDir("write");
  ASSERT_FALSE(platform::WriteFileAtomically(folder / "f", "first", 0600));
  ASSERT_FALSE(platform::WriteFileAtomically(folder / "f", "second", 0640));
  EXPECT_EQ(ReadAll(folder / "f"), "second");
  EXPECT_EQ(std::filesystem::status(folder / "f").permissions(), std::filesystem::perms(0640));

  EXPECT_FALSE(platform::RemoveFile(folder / "f"));
  EXPECT_FALSE(platform::Exists(folder / "f"));
  // A second removal reports the file as missing rather than succeeding.
  EXPECT_EQ(platform::RemoveFile(folder / "f"), std::errc::no_such_file_or_directory);
  EXPECT_TRUE(platform::RemoveFile(folder)) << "folders are not removed";
  EXPECT_TRUE(platform::Exists(folder));
}

}  // namespace

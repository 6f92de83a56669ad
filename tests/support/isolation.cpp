/*
 * Isolates each test case on the file system. A listener appended to gtest's listeners creates a
 * fresh temporary root before each case, points HOME and the XDG folders at subfolders of it, and
 * removes the root after the case. The root lives in the shared g_case_dir, which CaseDir,
 * MakeTempDir and ScreenshotFolder (when the build folder is unknown) read, so these belong inside
 * a running case.
 */
#include "support/isolation.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace testsupport {
namespace {

// Empty outside a case: OnTestEnd clears it, and a failed mkdtemp leaves it unset, so OnTestEnd
// then removes nothing.
std::filesystem::path g_case_dir;

class IsolationListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vovuzozo-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so pattern must be mutable and is read
    // back as the folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "cannot create a temporary folder";
      return;
    }
    g_case_dir = pattern;
    for (const char* sub : {"home", "data", "config", "runtime"}) {
      std::filesystem::create_directories(g_case_dir / sub);
    }
    // The runtime folder is limited to its owner, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    std::filesystem::permissions(g_case_dir / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // Overwrite flag 1 replaces the real user's values for the duration of the case.
    setenv("HOME", (g_case_dir / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_case_dir / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_case_dir / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_case_dir / "runtime").c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (g_case_dir.empty()) return;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the listener.
    std::filesystem::remove_all(g_case_dir, ec);
    g_case_dir.clear();
  }
};

}  // namespace

void InstallIsolation() {
  // Windows render offscreen and the web engine runs as root without its sandbox in tests.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Flag 0 keeps any value already set in the environment for both variables.
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  ::testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener);
}

std::filesystem::path CaseDir() {
  return g_case_dir;
}

std::filesystem::path MakeTempDir(const std::string& name) {
  // With no case running, g_case_dir is empty and this yields the relative path tmp/<name> below
  // the current folder.
  auto dir = g_case_dir / "tmp" / name;
  std::filesystem::create_directories(dir);
  return dir;
}

// An unset or empty variable falls back to the compiled-in path.
static std::filesystem::path FromEnv(const char* name, const char* built_in) {
  const char* v = getenv(name);
  return std::filesystem::path(v && *v ? v : built_in);
}

std::filesystem::path SourceDir() {
  return FromEnv("VOVUZOZO_SOURCE_DIR", VOVUZOZO_TEST_SOURCE_DIR);
}
std::filesystem::path BinaryDir() {
  return FromEnv("VOVUZOZO_BINARY_DIR", VOVUZOZO_TEST_BINARY_DIR);
}

std::filesystem::path ScreenshotFolder() {
  const std::filesystem::path base = BinaryDir();
  const std::filesystem::path folder = base.empty() ? MakeTempDir("screenshots") : base / "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace testsupport

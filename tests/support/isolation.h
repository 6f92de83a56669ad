#pragma once
#include <filesystem>

namespace testsupport {

// Gives every test case its own empty HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR
// (created before the case, removed after it), so no test touches the real user's folders.
// Also makes windows render offscreen unless QT_QPA_PLATFORM says otherwise.
void InstallIsolation();

// The temporary root of the running test case (empty outside a test).
std::filesystem::path CaseDir();

// A fresh empty directory below the case directory.
std::filesystem::path MakeTempDir(const std::string& name);

// The project source folder (VOVUZOZO_SOURCE_DIR overrides the one the tests were built from).
std::filesystem::path SourceDir();
// The build folder (VOVUZOZO_BINARY_DIR overrides the one the tests were built from).
std::filesystem::path BinaryDir();

// Where tests leave pictures of windows for people (and the README's tour) to look at:
// <build>/screenshots, created; a temporary folder when the build folder is unknown.
std::filesystem::path ScreenshotFolder();

}  // namespace testsupport

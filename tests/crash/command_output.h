#pragma once
// Small file and process helpers of the crash tests.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/isolation.h"

namespace crash_test {

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a shell command writes on its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// The dump reader of tools/crash on a dump, its error stream included.
inline std::string ReadableDump(const std::filesystem::path& dump) {
  const auto reader = testsupport::SourceDir() / "tools" / "crash" / "read_crash_dump.py";
  return CommandOutput("python3 '" + reader.string() + "' '" + dump.string() + "' 2>&1");
}

}  // namespace crash_test

#pragma once
// What a process of this machine has used so far, read from /proc: the benches' figures for a
// freightd they started (or for themselves, with "self").
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

namespace bench {

// CPU seconds, user and system (fields 14 and 15 of /proc/PID/stat).
inline double CpuSeconds(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A memory line of /proc/PID/status ("VmRSS:" now, "VmHWM:" at its peak), in MiB.
inline double StatusMiB(const std::string& pid, const std::string& field) {
  std::ifstream status("/proc/" + pid + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
  return 0;
}

// Seconds the threads of a process spent ready to run but waiting for a CPU: on a shared machine,
// how much of a delay is other work's.
inline double RunQueueWaitSeconds(const std::string& pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", error)) {
    std::ifstream stat(task.path() / "schedstat");
    unsigned long long on_cpu = 0, waiting = 0;
    if (stat >> on_cpu >> waiting) total += static_cast<double>(waiting) / 1e9;
  }
  return total;
}

}  // namespace bench

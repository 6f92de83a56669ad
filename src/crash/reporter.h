#pragma once
// The reporter: a crashed client's report, sent from a fresh process (the crashed one is in no
// state to run threads or a network library). It starts the upload of the dump, tells the user,
// and ends once the upload has.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace crash {

inline constexpr char kCrashMessage[] = "zurur运行过程中出现未知错误，请尝试重新启动软件以解决此问题。";

struct ReportRequest {
  std::string dump_file;
  std::string account;
  std::string machine;
  std::string version;
};

// The request of a reporter command line (kReporterSwitch and four values), else nothing.
std::optional<ReportRequest> ParseReporterArguments(int argc, const char* const* argv);

struct ReporterOptions {
  std::string host;  // the report host and port
  uint16_t port = 80;
  // Tells the user kCrashMessage; returns when the user has read it.
  std::function<void(const std::string& text)> tell_user;
  // Each failure of the upload, described (nobody is told when empty).
  std::function<void(const std::string& text)> log_failure;
};

// Uploads the dump while the user is told, and returns once the upload has ended: 0 when it
// reached the host, 1 when it did not (the dump is then lost).
int RunReporter(const ReportRequest& request, const ReporterOptions& options);

}  // namespace crash

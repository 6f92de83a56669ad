#pragma once
// The reporter: a crashed client's report, sent from a fresh process (the crashed one is in no
// state to run threads or a network library). It starts the upload of the dump, tells the user,
// and ends once the upload has, or once its deadline has passed. A dump that did not reach the
// host stays, with its login file, for the next start of the client to send.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "http/http_client.h"

namespace crash {

inline constexpr char kCrashMessage[] = "zurur运行过程中出现未知错误，请尝试重新启动软件以解决此问题。";
// argv[1] of a reporter that sends a dump kept from an earlier crash, without telling the user
// again; then the dump path and the version.
inline constexpr char kKeptReportSwitch[] = "--send-kept-report";

struct ReportRequest {
  std::string dump_file;
  std::string version;
  bool tell_user = true;  // false for a dump kept from an earlier crash
};

// The request of a reporter command line (kReporterSwitch or kKeptReportSwitch, the dump path and
// the version), else nothing. The account and machine identifier are never on a command line,
// where every local user can read them: they come from the dump's login file.
std::optional<ReportRequest> ParseReporterArguments(int argc, const char* const* argv);

// The private file (0600) beside the dump that holds the account and machine identifier of the
// last login, each ended by a zero byte.
std::filesystem::path LoginFileOf(const std::filesystem::path& dump_file);

struct ReportLogin {
  std::string account;
  std::string machine;
};
// The login file's two fields, from its first 2 * kLastLoginFieldSize bytes at most; empty ones
// when the file is missing, unreadable or not two ended fields.
ReportLogin ReadReportLogin(const std::filesystem::path& login_file);

struct ReporterOptions {
  std::string host;  // the report host and port
  uint16_t port = 80;
  // The upload ends by then whatever the host does; the process ends with it.
  std::chrono::milliseconds deadline = http::kReportDeadline;
  // Tells the user kCrashMessage; returns when the user has read it.
  std::function<void(const std::string& text)> tell_user;
  // Each failure of the upload, described (nobody is told when empty).
  std::function<void(const std::string& text)> log_failure;
};

// Uploads the dump while the user is told (when the request asks), and returns once the upload
// has ended: 0 when it reached the host (the dump and its login file are then deleted), 1 when it
// did not (both are kept for the next start). A dump that another reporter is sending (or that is
// missing) is left alone: 1 at once.
int RunReporter(const ReportRequest& request, const ReporterOptions& options);

}  // namespace crash

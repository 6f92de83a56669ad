#include "crash/reporter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string_view>
#include <thread>

#include "crash/crash_handler.h"
#include "crash/http_upload_file_proc.h"
#include "crash/last_login.h"
#include "messages/window_messages.h"

namespace crash {
namespace {

// The dump, held by one reporter while it sends it. A crashed client lets a new start in while its
// report is under way, so the crashed client's reporter and the new start's (for a kept dump) may
// meet: the second one leaves the dump to the first.
class DumpClaim {
 public:
  explicit DumpClaim(const std::string& dump_file)
      : fd_(::open(dump_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~DumpClaim() {
    if (fd_ >= 0) ::close(fd_);
  }
  DumpClaim(const DumpClaim&) = delete;
  DumpClaim& operator=(const DumpClaim&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

std::optional<ReportRequest> ParseReporterArguments(int argc, const char* const* argv) {
  if (argc != 4) return std::nullopt;
  const std::string_view mode = argv[1];
  if (mode != kReporterSwitch && mode != kKeptReportSwitch) return std::nullopt;
  return ReportRequest{argv[2], argv[3], mode == kReporterSwitch};
}

std::filesystem::path LoginFileOf(const std::filesystem::path& dump_file) {
  return dump_file.string() + kLoginFileSuffix;
}

ReportLogin ReadReportLogin(const std::filesystem::path& login_file) {
  // Two fields and their ends at most: a larger file is not ours and is read no further.
  char bytes[2 * kLastLoginFieldSize];
  std::ifstream in(login_file, std::ios::binary);
  in.read(bytes, sizeof bytes);
  const std::string_view text(bytes, static_cast<size_t>(in.gcount()));
  const size_t end_of_account = text.find('\0');
  if (end_of_account == std::string_view::npos) return {};
  const std::string_view rest = text.substr(end_of_account + 1);
  const size_t end_of_machine = rest.find('\0');
  if (end_of_machine == std::string_view::npos) return {};
  return {std::string(text.substr(0, end_of_account)), std::string(rest.substr(0, end_of_machine))};
}

int RunReporter(const ReportRequest& request, const ReporterOptions& options) {
  const DumpClaim claim(request.dump_file);
  if (!claim.Held()) {
    // Missing, or another reporter is sending it; the user hears of the crash all the same.
    if (request.tell_user && options.tell_user) options.tell_user(kCrashMessage);
    return 1;
  }
  const std::filesystem::path login_file = LoginFileOf(request.dump_file);
  const ReportLogin login = ReadReportLogin(login_file);
  std::atomic<bool> reached{false};
  CHttpUploadFileProc upload;
  upload.file_path = request.dump_file;
  upload.notify_message = messages::kUploadStatusMessage;
  upload.notify = [&](unsigned, uint32_t code, int64_t) {
    if (code == kUploadDone) reached = true;
    if ((code & 0x80000000u) != 0 && options.log_failure) options.log_failure(UploadStatusText(code));
  };
  upload.user_name = login.account;
  upload.machine = login.machine;
  upload.serial = request.version;
  upload.host = options.host;
  upload.port = options.port;
  upload.deadline = options.deadline;
  upload.Start();
  if (request.tell_user && options.tell_user) options.tell_user(kCrashMessage);
  // The user may have closed the message long before a slow upload ends.
  while (upload.Finished() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!reached) return 1;
  std::error_code ignored;
  std::filesystem::remove(request.dump_file, ignored);
  std::filesystem::remove(login_file, ignored);
  return 0;
}

}  // namespace crash

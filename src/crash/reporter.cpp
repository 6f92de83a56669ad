#include "crash/reporter.h"

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>

#include "crash/crash_handler.h"
#include "crash/http_upload_file_proc.h"
#include "messages/window_messages.h"

namespace crash {

std::optional<ReportRequest> ParseReporterArguments(int argc, const char* const* argv) {
  if (argc != 6 || std::string_view(argv[1]) != kReporterSwitch) return std::nullopt;
  return ReportRequest{argv[2], argv[3], argv[4], argv[5]};
}

int RunReporter(const ReportRequest& request, const ReporterOptions& options) {
  std::atomic<bool> reached{false};
  CHttpUploadFileProc upload;
  upload.file_path = request.dump_file;
  upload.notify_message = messages::kUploadStatusMessage;
  upload.notify = [&](unsigned, uint32_t code, int64_t) {
    if (code == kUploadDone) reached = true;
    if ((code & 0x80000000u) != 0 && options.log_failure) options.log_failure(UploadStatusText(code));
  };
  upload.user_name = request.account;
  upload.machine = request.machine;
  upload.serial = request.version;
  upload.host = options.host;
  upload.port = options.port;
  upload.Start();
  if (options.tell_user) options.tell_user(kCrashMessage);
  // The user may have closed the message long before a slow upload ends.
  while (upload.Finished() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return reached ? 0 : 1;
}

}  // namespace crash

/*
 * Downloads a URL into a file or into a string through http::Perform. Both entry points build a
 * Transfer whose sink keeps the bytes. Run then sets up the request and policy, maps the outcome
 * to a DownloadStatus and records an errno in the Transfer. OnProgress turns the library's
 * progress calls into reports to the callback. DownloadToFile also owns the file descriptor and
 * deletes the file on failure, while DownloadToMemory hands the body over only on success.
 */
#include "maintenance/download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string_view>

#include "http/http_client.h"
#include "service/http_cancellation.h"

namespace maintenance {
namespace {

// One transfer: where the bytes go, and who hears about progress.
struct Transfer {
  http::BodySink sink;   // false: the bytes could not be kept
  int system_error = 0;  // why a failed transfer failed, as an errno
  CCallback* callback = nullptr;
  std::string url;
  uint64_t last_reported = 0;
  bool reported = false;
};

// Its result is the on_progress answer that Run hands to http::Perform; without a callback it
// always returns true.
bool OnProgress(Transfer& transfer, uint64_t now, uint64_t total) {
  CCallback* callback = transfer.callback;
  if (callback == nullptr) return true;
  // Called often, also while nothing arrives: the stop conditions are checked every time, the
  // report only when the count moved.
  if ((transfer.reported && now == transfer.last_reported) || now == 0) return !callback->ShouldAbort();
  // Worked example: calls with now 0, 0, 500, 500, 1200 report only 500, as
  // kStatusBeginDownloadData, and 1200, as kStatusDownloadingData. The other calls only ask
  // ShouldAbort.
  const int status = transfer.reported ? kStatusDownloadingData : kStatusBeginDownloadData;
  transfer.reported = true;
  transfer.last_reported = now;
  return callback->OnProgress(now, total, status, transfer.url);
}

// The errno that says why the request gave up: the system's own when a system call failed (a
// refused connection), else the nearest one for what the host answered.
int SystemErrorOf(const http::Result& result) {
  // For example, an HTTP 404 with no os_error gives ENOENT, a 403 gives EACCES and a 500 gives
  // EIO.
  if (result.os_error != 0) return result.os_error;
  switch (result.outcome) {
    case http::Outcome::kHttpError:
      if (result.http_status == 404 || result.http_status == 410) return ENOENT;
      if (result.http_status == 401 || result.http_status == 403) return EACCES;
      return EIO;
    case http::Outcome::kTimedOut:
      return ETIMEDOUT;
    case http::Outcome::kNotConnected:
      return EHOSTUNREACH;
    case http::Outcome::kBadAddress:
    case http::Outcome::kRedirectRefused:
      return EPROTONOSUPPORT;
    case http::Outcome::kTooManyRedirects:
      return ELOOP;
    case http::Outcome::kTooLarge:
      return EFBIG;
    case http::Outcome::kNoSession:
      return ENOMEM;
    default:
      return EIO;
  }
}

DownloadStatus Run(const std::string& url, uint64_t max_bytes, Transfer& transfer) {
  transfer.url = url;
  http::Request request;
  request.url = url;
  request.fail_on_http_error = true;
  request.on_progress = [&transfer](uint64_t now, uint64_t total) {
    return OnProgress(transfer, now, total);
  };
  http::Policy policy;
  // max_bytes caps the body; a body over the cap comes back as the kTooLarge outcome, mapped
  // below.
  policy.body_limit = max_bytes;
  policy.total_deadline = http::kDownloadDeadline;
  policy.cancelled = service::HttpRequestsCancelled;
  const http::Result result = http::Perform(request, policy, transfer.sink);
  // A sink failure has already stored its errno in the Transfer, and a cancel has none, so both
  // return before SystemErrorOf is called.
  if (result.outcome == http::Outcome::kSinkFailed) return DownloadStatus::kWriteFailed;
  if (result.outcome == http::Outcome::kCancelled) return DownloadStatus::kAborted;
  if (result.outcome != http::Outcome::kOk) {
    transfer.system_error = SystemErrorOf(result);
    switch (result.outcome) {
      case http::Outcome::kTooLarge:
        return DownloadStatus::kTooLarge;
      case http::Outcome::kRedirectRefused:
      case http::Outcome::kTooManyRedirects:
        return DownloadStatus::kRefused;
      default:
        return DownloadStatus::kFailed;
    }
  }
  if (transfer.callback != nullptr) {
    // The final report gives the received count as both progress and total, whatever size the
    // server announced.
    transfer.callback->OnProgress(result.received, result.received, kStatusEndDownloadData, url);
  }
  return DownloadStatus::kOk;
}

// False with errno set when the bytes could not all be written.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // An interrupted write is retried, and a short write moves on through bytes until all of
      // them are written.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

const char* DownloadStatusText(DownloadStatus status) {
  switch (status) {
    case DownloadStatus::kOk:
      return "下载完成";
    case DownloadStatus::kFailed:
      return "下载失败";
    case DownloadStatus::kAborted:
      return "下载已取消";
    case DownloadStatus::kWriteFailed:
      return "无法保存下载的文件";
    case DownloadStatus::kTooLarge:
      return kDownloadTooLargeText;
    case DownloadStatus::kRefused:
      return kDownloadRefusedText;
  }
  return "";
}

DownloadStatus DownloadToFile(const std::string& url, const std::filesystem::path& file, CCallback* callback,
                              unsigned mode, int* system_error, uint64_t max_bytes) {
  // O_TRUNC empties an existing file at once, so a failed download removes even a file that was
  // there before the call.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    if (system_error) *system_error = errno;
    return DownloadStatus::kWriteFailed;
  }
  // An existing file keeps its old mode through open(): set the one asked for.
  fchmod(fd, static_cast<mode_t>(mode));
  Transfer transfer;
  transfer.callback = callback;
  transfer.sink = [fd, &transfer](std::string_view bytes) {
    if (WriteAll(fd, bytes)) return true;
    transfer.system_error = errno;
    return false;
  };
  DownloadStatus status = Run(url, max_bytes, transfer);
  // A close error counts only when the transfer had succeeded, so an earlier failure keeps its own
  // status and errno.
  if (close(fd) != 0 && status == DownloadStatus::kOk) {
    status = DownloadStatus::kWriteFailed;
    transfer.system_error = errno;
  }
  // system_error is written only on failure; on success the caller's value is left alone.
  if (system_error && status != DownloadStatus::kOk) *system_error = transfer.system_error;
  if (status != DownloadStatus::kOk) {
    std::error_code ignored;
    // Removal errors are ignored, and the returned status still reports the download's own
    // failure.
    std::filesystem::remove(file, ignored);
  }
  return status;
}

DownloadStatus DownloadToMemory(const std::string& url, std::string& body, size_t limit,
                                CCallback* callback) {
  // Bytes gather in a separate string, so body keeps its old value unless the whole download
  // succeeds.
  std::string received;
  Transfer transfer;
  transfer.callback = callback;
  transfer.sink = [&received](std::string_view bytes) {
    received.append(bytes);
    return true;
  };
  // limit acts as the body cap, so an oversized body ends as kTooLarge.
  const DownloadStatus status = Run(url, limit, transfer);
  if (status == DownloadStatus::kOk) body = std::move(received);
  return status;
}

}  // namespace maintenance

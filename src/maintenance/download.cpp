#include "maintenance/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string_view>

#include "service/http_cancellation.h"

namespace maintenance {
namespace {

void InitialiseCurlOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

// One transfer: where the bytes go, and who hears about progress.
struct Transfer {
  std::function<bool(std::string_view)> sink;  // false: the bytes could not be kept
  bool sink_failed = false;
  int system_error = 0;  // why a failed transfer failed, as an errno
  CCallback* callback = nullptr;
  std::string url;
  curl_off_t last_reported = -1;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (!transfer->sink(std::string_view(data, length))) {
    transfer->sink_failed = true;
    return 0;  // makes libcurl stop with a write error
  }
  return length;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  if (service::HttpRequestsCancelled()) return 1;  // the program quits
  CCallback* callback = transfer->callback;
  if (callback == nullptr) return 0;
  // libcurl calls this often, also while nothing arrives: the stop conditions are checked every
  // time, the report only when the count moved.
  if (now == transfer->last_reported || now == 0) return callback->ShouldAbort() ? 1 : 0;
  const int status = transfer->last_reported < 0 ? kStatusBeginDownloadData : kStatusDownloadingData;
  transfer->last_reported = now;
  return callback->OnProgress(static_cast<uint64_t>(now), static_cast<uint64_t>(total), status, transfer->url)
             ? 0
             : 1;
}

// The errno that says why libcurl gave up: the system's own when a system call failed (a refused
// connection), else the nearest one for what the host answered.
int SystemErrorOf(CURL* curl, CURLcode code) {
  long os_error = 0;
  if (curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error) == CURLE_OK && os_error != 0) {
    return static_cast<int>(os_error);
  }
  if (code == CURLE_HTTP_RETURNED_ERROR) {
    long http_status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http_status);
    if (http_status == 404 || http_status == 410) return ENOENT;
    if (http_status == 401 || http_status == 403) return EACCES;
  }
  if (code == CURLE_OPERATION_TIMEDOUT) return ETIMEDOUT;
  if (code == CURLE_COULDNT_RESOLVE_HOST) return EHOSTUNREACH;
  if (code == CURLE_UNSUPPORTED_PROTOCOL) return EPROTONOSUPPORT;
  return EIO;
}

DownloadStatus Run(const std::string& url, Transfer& transfer) {
  InitialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    transfer.system_error = ENOMEM;
    return DownloadStatus::kFailed;
  }
  transfer.url = url;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // A transfer that stalls for a minute is given up rather than holding its thread forever.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  const CURLcode code = curl_easy_perform(curl);
  curl_off_t received = 0;
  curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
  if (code != CURLE_OK && !transfer.sink_failed) transfer.system_error = SystemErrorOf(curl, code);
  curl_easy_cleanup(curl);

  if (code == CURLE_ABORTED_BY_CALLBACK) return DownloadStatus::kAborted;
  if (transfer.sink_failed) return DownloadStatus::kWriteFailed;
  if (code != CURLE_OK) return DownloadStatus::kFailed;
  if (transfer.callback != nullptr) {
    transfer.callback->OnProgress(static_cast<uint64_t>(received), static_cast<uint64_t>(received),
                                  kStatusEndDownloadData, url);
  }
  return DownloadStatus::kOk;
}

// False with errno set when the bytes could not all be written.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

DownloadStatus DownloadToFile(const std::string& url, const std::filesystem::path& file, CCallback* callback,
                              unsigned mode, int* system_error) {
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
  DownloadStatus status = Run(url, transfer);
  if (close(fd) != 0 && status == DownloadStatus::kOk) {
    status = DownloadStatus::kWriteFailed;
    transfer.system_error = errno;
  }
  if (system_error && status != DownloadStatus::kOk) *system_error = transfer.system_error;
  if (status != DownloadStatus::kOk) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  return status;
}

DownloadStatus DownloadToMemory(const std::string& url, std::string& body, size_t limit,
                                CCallback* callback) {
  std::string received;
  Transfer transfer;
  transfer.callback = callback;
  transfer.sink = [&received, limit](std::string_view bytes) {
    if (received.size() + bytes.size() > limit) return false;
    received.append(bytes);
    return true;
  };
  const DownloadStatus status = Run(url, transfer);
  if (status == DownloadStatus::kOk) body = std::move(received);
  return status;
}

}  // namespace maintenance

#include "maintenance/download.h"
#include "service/http_cancellation.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string_view>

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

DownloadStatus Run(const std::string& url, Transfer& transfer) {
  InitialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return DownloadStatus::kFailed;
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
                              unsigned mode) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return DownloadStatus::kWriteFailed;
  // An existing file keeps its old mode through open(): set the one asked for.
  fchmod(fd, static_cast<mode_t>(mode));
  Transfer transfer;
  transfer.callback = callback;
  transfer.sink = [fd](std::string_view bytes) { return WriteAll(fd, bytes); };
  DownloadStatus status = Run(url, transfer);
  if (close(fd) != 0 && status == DownloadStatus::kOk) status = DownloadStatus::kWriteFailed;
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

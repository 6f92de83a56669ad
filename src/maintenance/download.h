#pragma once
// File downloads over HTTP(S) with progress reports (update executables, installers, signatures).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "http/http_client.h"
#include "maintenance/progress_callback.h"

namespace maintenance {

enum class DownloadStatus {
  kOk,
  kFailed,       // no connection, an HTTP error status, or the transfer broke off
  kAborted,      // the progress callback stopped it
  kWriteFailed,  // the file could not be written
  kTooLarge,     // the body passed its size limit (announced or streamed): refused, nothing kept
  kRefused,      // the host redirected it away from http/https or too many times: refused
};

// What the user is told when a download passes its size limit, or is sent elsewhere.
inline constexpr char kDownloadTooLargeText[] = "下载的文件超过了允许的大小，已停止下载并删除。";
inline constexpr char kDownloadRefusedText[] = "下载地址被转到了不允许的位置，已拒绝下载。";

// A short Chinese description of a download's end, for the user.
const char* DownloadStatusText(DownloadStatus status);

// Downloads url into file (created or truncated with the given mode). Progress goes to callback
// when one is given, which can also stop the download. Anything but kOk leaves no file behind.
// On kFailed and kWriteFailed, `system_error` (when given) gets the errno that says why: the
// system's own (a refused connection, a file that cannot be written), else the nearest one
// (ENOENT for an address the host does not have, EACCES for a refused one, ETIMEDOUT, EIO;
// EFBIG with kTooLarge, EPROTONOSUPPORT or ELOOP with kRefused). A file longer than max_bytes — announced or
// streamed — is refused as soon as the limit is passed, and what was written is removed.
DownloadStatus DownloadToFile(const std::string& url, const std::filesystem::path& file,
                              CCallback* callback = nullptr, unsigned mode = 0644,
                              int* system_error = nullptr, uint64_t max_bytes = http::kDownloadCap);

// Downloads url into body (binary, zero bytes kept). A body longer than limit fails with
// kTooLarge.
DownloadStatus DownloadToMemory(const std::string& url, std::string& body, size_t limit,
                                CCallback* callback = nullptr);

}  // namespace maintenance

#pragma once
// CCallback: the progress reporter of file downloads. It can stop a download (abort flag, or a
// deadline on the millisecond tick counter) and turns the byte counts into the progress line the
// windows show, through an overridable hook.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace maintenance {

// Status codes passed with a progress report.
inline constexpr int kStatusBeginDownloadData = 4;
inline constexpr int kStatusDownloadingData = 5;
inline constexpr int kStatusEndDownloadData = 6;

// A byte count in the short form people read: "532 字节", "1.30 KB", "24.5 MB", "117 GB" (three
// significant digits, truncated; a unit holds values below 1000 before the next one takes over).
std::string FormatByteSize(uint64_t bytes);

// The progress line: "已下载 <so far> 字节  总 <total>字节" with a known total, otherwise
// "已下载 <so far> (总大小未知)".
std::string ProgressText(uint64_t bytes_so_far, uint64_t total);

// Percent done, truncated; 0 when the total is unknown.
int ProgressPercent(uint64_t bytes_so_far, uint64_t total);

class CCallback {
 public:
  explicit CCallback(const platform::Clock& clock = platform::DefaultClock()) : clock_(clock) {}
  virtual ~CCallback() = default;
  CCallback(const CCallback&) = delete;
  CCallback& operator=(const CCallback&) = delete;

  // Set from any thread to stop the download at its next progress report.
  std::atomic<bool> abort_requested{false};
  // When enabled, the download stops once the tick counter has passed deadline_tick.
  std::atomic<bool> deadline_enabled{false};
  std::atomic<uint32_t> deadline_tick{0};

  // True when the download is to stop now.
  bool ShouldAbort() const;

  // One progress report of the download: false stops it. Otherwise the hook hears the status
  // text, the progress line and the percent.
  bool OnProgress(uint64_t bytes_so_far, uint64_t total, int status_code, const std::string& status_text);

 protected:
  // Called on the downloading thread; the default does nothing.
  virtual void ReportProgress(const std::string& status_text, const std::string& progress_text, int percent);

 private:
  const platform::Clock& clock_;
};

}  // namespace maintenance

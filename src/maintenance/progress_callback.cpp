#include "maintenance/progress_callback.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace maintenance {

std::string FormatByteSize(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " 字节";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  while (value >= 1000.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  // Three significant digits, cut rather than rounded, so that a download is never shown as
  // further along than it is.
  const int decimals = value < 10.0 ? 2 : value < 100.0 ? 1 : 0;
  const double scale = std::pow(10.0, decimals);
  const double shown = std::floor(value * scale) / scale;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f %s", decimals, shown, kUnits[unit]);
  return buffer;
}

std::string ProgressText(uint64_t bytes_so_far, uint64_t total) {
  if (total == 0) return "已下载 " + FormatByteSize(bytes_so_far) + " (总大小未知)";
  return "已下载 " + FormatByteSize(bytes_so_far) + " 字节  总 " + FormatByteSize(total) + "字节";
}

int ProgressPercent(uint64_t bytes_so_far, uint64_t total) {
  if (total == 0) return 0;
  return static_cast<int>(static_cast<unsigned __int128>(bytes_so_far) * 100 / total);
}

bool CCallback::ShouldAbort() const {
  if (abort_requested.load()) return true;
  if (!deadline_enabled.load()) return false;
  // Unsigned difference read as signed: past the deadline even across a wrap of the counter.
  return static_cast<int32_t>(clock_.TickMs() - deadline_tick.load()) > 0;
}

bool CCallback::OnProgress(uint64_t bytes_so_far, uint64_t total, int /*status_code*/,
                           const std::string& status_text) {
  if (ShouldAbort()) return false;
  ReportProgress(status_text, ProgressText(bytes_so_far, total), ProgressPercent(bytes_so_far, total));
  return true;
}

void CCallback::ReportProgress(const std::string&, const std::string&, int) {}

}  // namespace maintenance

/*
 * Reads the system clock as milliseconds since the epoch, and finds today's local midnight by
 * zeroing the time of day in the local calendar.
 */
#include "wall_clock.h"

#include <chrono>
#include <ctime>

namespace freightd {

int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t LocalMidnightMs() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

}  // namespace freightd

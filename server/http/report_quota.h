#pragma once
// How many crash reports, and how many bytes of them, one peer address may upload in a day
// (days counted in UTC). An upload is charged when it starts, with the length it announces; what
// arrives beyond that is charged once it is known. Not synchronised: the caller serialises.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "net/service_limits.h"

namespace freightd {

inline constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

class ReportQuota {
 public:
  explicit ReportQuota(const ReportLimits& limits) : limits_(limits) {}

  // Charges `uploads` uploads of `bytes` to the address for the day; false (nothing charged)
  // when that would pass either daily limit or the table of addresses is full.
  bool TryCharge(const std::string& address, int64_t uploads, int64_t bytes, int64_t day);
  // Charges bytes found only after the upload began; they count against the next upload.
  void ChargeAfter(const std::string& address, int64_t bytes, int64_t day);

 private:
  struct Used {
    int64_t uploads = 0, bytes = 0;
  };
  void StartDay(int64_t day);

  ReportLimits limits_;
  int64_t day_ = -1;
  std::unordered_map<std::string, Used> used_;  // today's, by address
};

// The UTC day a wall-clock millisecond falls in.
int64_t DayOf(int64_t unix_ms);

}  // namespace freightd

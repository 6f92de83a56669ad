/*
 * Counts uploads and bytes per peer address for one day at a time. Any call with a day other than
 * the stored one empties the table first, so no count carries into another day.
 */
#include "http/report_quota.h"

namespace freightd {

int64_t DayOf(int64_t unix_ms) {
  return unix_ms / kDayMs;
}

void ReportQuota::StartDay(int64_t day) {
  if (day == day_) return;
  day_ = day;
  used_.clear();
}

bool ReportQuota::TryCharge(const std::string& address, int64_t uploads, int64_t bytes, int64_t day) {
  StartDay(day);
  auto it = used_.find(address);
  if (it == used_.end()) {
    // Once max_addresses_tracked entries exist, a new address is refused rather than tracked;
    // addresses already in the table can still be charged.
    if (used_.size() >= limits_.max_addresses_tracked) return false;
    it = used_.emplace(address, Used{}).first;
  }
  Used& used = it->second;
  if (bytes < 0 || used.uploads + uploads > limits_.uploads_per_address_per_day ||
      used.bytes + bytes > limits_.bytes_per_address_per_day) {
    // An entry that this refusal left empty is dropped, so refused first attempts never hold a
    // table slot.
    if (used.uploads == 0 && used.bytes == 0) used_.erase(it);
    return false;
  }
  used.uploads += uploads;
  used.bytes += bytes;
  return true;
}

void ReportQuota::ChargeAfter(const std::string& address, int64_t bytes, int64_t day) {
  StartDay(day);
  if (bytes <= 0) return;
  auto it = used_.find(address);
  if (it != used_.end()) it->second.bytes += bytes;
}

}  // namespace freightd

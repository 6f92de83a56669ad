/*
 * Maps the re-publish combos' item indices to minutes and counts and back. Interval item 0 is
 * "不自动重发", and items 1 to 5 index kIntervalMinutes from one.
 */
#include "mainwindow/publish/core/resend_choice.h"

#include <array>

namespace publish {
namespace {

constexpr std::array<int32_t, 5> kIntervalMinutes = {3, 5, 10, 20, 30};
constexpr int kMaxCount = 5;

}  // namespace

int32_t IntervalOfItem(int item) {
  // Example: item 3 gives 10 minutes. Item 0 or 6 gives 0.
  if (item < 1 || item > static_cast<int>(kIntervalMinutes.size())) return 0;
  return kIntervalMinutes[item - 1];
}

std::vector<std::string> IntervalItems() {
  std::vector<std::string> items{kNoResendText};
  for (int32_t minutes : kIntervalMinutes) items.push_back("每隔 " + std::to_string(minutes) + " 分钟");
  return items;
}

int ItemOfStoredInterval(int32_t minutes) {
  for (size_t i = 0; i < kIntervalMinutes.size(); ++i) {
    if (kIntervalMinutes[i] == minutes) return static_cast<int>(i) + 1;
  }
  // A value not in the table is returned as the item index itself, so a stored 0 selects item 0,
  // "不自动重发".
  return minutes;
}

std::vector<std::string> CountItems(int interval_item) {
  // Without an interval, the count combo offers only "不自动重发".
  if (interval_item == 0) return {kNoResendText};
  std::vector<std::string> items;
  for (int n = 1; n <= kMaxCount; ++n) items.push_back("一共重发 " + std::to_string(n) + " 次");
  return items;
}

}  // namespace publish

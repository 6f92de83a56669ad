#pragma once
// The re-publish combos of the publish window: interval items ("不自动重发", then 3, 5, 10, 20 and
// 30 minutes) and count items ("一共重发 1 次" ... "一共重发 5 次"), and how a stored interval
// selects its item again.
#include <cstdint>
#include <string>
#include <vector>

namespace publish {

inline constexpr char kNoResendText[] = "不自动重发";
// The publish window registers at most this many re-publishing tasks.
inline constexpr int kMaxResendTasks = 3;

// Minutes of an interval item; 0 for item 0 ("不自动重发") and for unknown items.
int32_t IntervalOfItem(int item);
// The texts of the interval combo.
std::vector<std::string> IntervalItems();
// The interval item that a stored interval selects: the item of its minutes, or, for any other
// value, that value taken as the item index.
int ItemOfStoredInterval(int32_t minutes);
// The count combo's items for the chosen interval item.
std::vector<std::string> CountItems(int interval_item);
// The count of a count item.
inline int32_t CountOfItem(int item) {
  return item + 1;
}

}  // namespace publish

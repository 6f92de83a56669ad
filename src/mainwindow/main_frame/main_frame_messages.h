#pragma once
// The window messages of the main window: 2024 with a code in the first argument (from its own
// response handler, other windows and worker threads) and 2025 (a publish call timed out).
#include <cstdint>

namespace mainframe {

inline constexpr unsigned kWindowMessage = 2024;
inline constexpr unsigned kPublishFailedMessage = 2025;

enum MessageCode : int64_t {
  kShowSearchSummary = 100,
  kReloadDisplayPreferences = 103,
  kForcedUpdate = 104,
  kPlaceCityNotice = 1000,
  kAppendCityNotice = 1001,
  kPlaceSearchNotice = 1002,
  kAppendSearchNotice = 1003,
  kResetCityFeed = 1004,
  kResetSearchFeed = 1005,
  kLoggedInElsewhere = 1006,
  kOfflineOrder = 1007,
  kServiceNotice = 1008,
  kReloadHighlightKeywords = 1009,
  kReopenLogin = 1010,
  kLoginResult = 1012,
  kShowPopupAdverts = 1013,
};

}  // namespace mainframe

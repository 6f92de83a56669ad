#pragma once
// The window messages that windows and worker threads post to each other, defined once: 2024
// carries a code in its first argument (the codes below are those of the main window; the login
// and publish windows use 2024 for their own results), 2025 tells the main window that a publish
// call timed out.
#include <cstdint>

namespace messages {

inline constexpr unsigned kWindowMessage = 2024;
inline constexpr unsigned kPublishFailedMessage = 2025;
// The status messages of a report upload (no window receives them in this system).
inline constexpr unsigned kUploadStatusMessage = 2269;

// Codes of message 2024 as the main window handles them.
enum MainWindowCode : int64_t {
  kShowSearchSummary = 100,
  kReloadDisplayPreferences = 103,
  kForcedUpdate = 104,
  kPackageUpdate = 105,  // a newer version that only the package manager can install
  kUpdateRefused = 106,  // the update's download was refused; payload: the text for the user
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
  kConnectionLost = 1014,
  kServersUnreachable = 1015,  // the login window: no server took the connection
  kSearchRefused = 1016,       // the service refused a search; payload: its text for the user
  kTakeWaitingPosts = 1017,    // the dispatch thread's posts wait in the window's bounded queue
};

// Codes of message 2024 as the publish window handles them.
enum PublishWindowCode : int64_t {
  kPublishResult = 1012,  // second argument: the publication's result code
};

// Codes of message 2024 as the notice detail window handles them (2001, 2002), and the posts of
// its download thread and of the user information window's handler.
enum DetailWindowCode : int64_t {
  kNoticeDeleted = 2001,
  kTelephoneArrived = 2002,
  kDownloadProgress = 2003,
  kDownloadFinished = 2004,
  kUserProfileArrived = 2005,
};

}  // namespace messages

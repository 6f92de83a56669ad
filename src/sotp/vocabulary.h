#pragma once
// The protocol's numbers, defined once for the client and for the reference service: the sign
// that every call carries and its response repeats (also the sign of each message the service
// sends unasked), the result codes that responses carry, the notice types and the page size.
// The parameter names are in sotp/wire_names.h.
#include <cstdint>

namespace sotp {

enum Sign : int32_t {
  kSignLogin = 1,              // AccRegister
  kSignNotice = 2,             // a notice of a page of the city feed
  kSignCityChange = 3,         // CityChange
  kSignHistoryPage = 4,        // GetHistoryMsg: ask for a page of the city feed
  kSignSearchPage = 5,         // SearchPageMsg: ask for a page of the search results
  kSignSearch = 6,             // SearchMsg
  kSignPublish = 7,            // LogisticInfoSend
  kSignRepublish = 8,          // LogisticInfoReSend
  kSignUserInfo = 9,           // GetUserInfo
  kSignLiveCityNotice = 10,    // a notice published later for the watched city
  kSignSearchNotice = 11,      // a notice of a page of the search results
  kSignLiveSearchNotice = 12,  // a later notice that matches the running search
  kSignInfoPhone = 13,         // GetInfoPhone
  kSignKicked = 14,            // the account logged in elsewhere
  kSignOfflineOrder = 15,      // the service sends the user offline, with a reason
  kSignServiceNotice = 16,     // a notice of the service, with title and content
  kSignDeleteMine = 21,        // DeleteMyMsg
  kSignMyNotices = 22,         // GetMyMsg
  kSignSuperSearch = 23,       // SuperSearch
  kSignExtract = 24,           // ExtractMsg
};

enum ResultCode : int32_t {
  kResultOk = 0,
  kResultError = -1,            // refused; the text is in the "Message" parameter
  kResultAlreadyLoggedIn = 10,  // the account is logged in and may hold one session only
  kResultWrongPassword = 11,    // unknown account or wrong password
  kResultAccountLocked = 12,
  kResultSessionUnknown = -103,  // an active request for a session the service no longer has
  // Refusals of the service, each with its text for the user in the "Message" parameter:
  kResultSearchTooLarge = 20,  // the search names more cities or keywords than the service takes
  kResultOutOfScope = 21,      // the search reaches beyond the account's search scope
  kResultNoticeDeleted = 22,   // the notice was deleted by its publisher
  kResultTextTooLong = 23,     // a text is longer than the service keeps
  kResultSearchTooSoon = 24,   // the session searched a moment ago
};

// Result codes of a publication (LogisticInfoSend) beside kResultOk and kResultError.
enum PublishResult : int32_t {
  kPublishTestUser = 1,     // a test account may not publish
  kPublishDailyLimit = 2,   // the account's notices for today are used up
  kPublishTooFrequent = 3,  // too soon after the last publication
};

// The type of a notice ("Type", "TypeID", "MsgType").
enum NoticeType : int32_t {
  kNoticeFreight = 1,  // goods looking for a vehicle
  kNoticeVehicle = 2,  // a vehicle looking for goods
};

// Notices per page of the city feed and of the search results.
inline constexpr int32_t kPageSize = 30;

}  // namespace sotp

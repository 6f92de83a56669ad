#pragma once
// The two feed stores of the main window and the signs of the messages that fill them.
#include <cstdint>
#include <optional>

namespace feed {

enum class FeedKind { kCity, kSearch };

// Signs of the messages that carry one notice each.
enum NoticeSign : int32_t {
  kSignCityPage = 2,     // a notice of a requested page of the city feed
  kSignCityLive = 10,    // a notice published later for the watched city
  kSignSearchPage = 11,  // a notice of a requested page of the search results
  kSignSearchLive = 12,  // a later notice that matches the running search
};

// Where a notice message goes: which store, and whether it is appended (live) or placed (page).
struct NoticeRoute {
  FeedKind feed;
  bool live;
};

// The route of a notice sign; nothing for any other sign.
std::optional<NoticeRoute> RouteOfSign(int32_t sign);

}  // namespace feed

#pragma once
// The two feed stores of the main window and where each notice message and count reply goes.
#include <cstdint>
#include <optional>

namespace feed {

enum class FeedKind { kCity, kSearch };

// Where a notice message goes: which store, and whether it is appended (live) or placed (page).
struct NoticeRoute {
  FeedKind feed;
  bool live;
};

// The route of a notice sign; nothing for any other sign.
std::optional<NoticeRoute> RouteOfSign(int32_t sign);

// The store a count reply resets (the city feed for a city switch, the search results for a
// search and for the user's own notices); nothing for any other sign.
std::optional<FeedKind> CountedFeedOfSign(int32_t sign);

}  // namespace feed

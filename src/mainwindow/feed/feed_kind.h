#pragma once
// The two feed stores of the main window and where each notice message goes.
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

}  // namespace feed

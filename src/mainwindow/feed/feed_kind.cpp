#include "mainwindow/feed/feed_kind.h"

namespace feed {

std::optional<NoticeRoute> RouteOfSign(int32_t sign) {
  switch (sign) {
    case kSignCityPage:
      return NoticeRoute{FeedKind::kCity, false};
    case kSignCityLive:
      return NoticeRoute{FeedKind::kCity, true};
    case kSignSearchPage:
      return NoticeRoute{FeedKind::kSearch, false};
    case kSignSearchLive:
      return NoticeRoute{FeedKind::kSearch, true};
    default:
      return std::nullopt;
  }
}

}  // namespace feed

/*
 * Maps a message sign to the feed it touches. RouteOfSign handles notices, with the live flag
 * separating appended notices from placed ones, and CountedFeedOfSign handles count replies. Any
 * other sign gives nothing.
 */
#include "mainwindow/feed/feed_kind.h"

#include "sotp/vocabulary.h"

namespace feed {

std::optional<NoticeRoute> RouteOfSign(int32_t sign) {
  switch (sign) {
    case sotp::kSignNotice:
      return NoticeRoute{FeedKind::kCity, false};
    case sotp::kSignLiveCityNotice:
      return NoticeRoute{FeedKind::kCity, true};
    case sotp::kSignSearchNotice:
      return NoticeRoute{FeedKind::kSearch, false};
    case sotp::kSignLiveSearchNotice:
      return NoticeRoute{FeedKind::kSearch, true};
    default:
      return std::nullopt;
  }
}

std::optional<FeedKind> CountedFeedOfSign(int32_t sign) {
  switch (sign) {
    case sotp::kSignCityChange:
      return FeedKind::kCity;
    case sotp::kSignSearch:
    // Searches and the user's own notices reset the same store.
    case sotp::kSignMyNotices:
      return FeedKind::kSearch;
    default:
      return std::nullopt;
  }
}

}  // namespace feed

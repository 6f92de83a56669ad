#include "mainwindow/feed/feed_router.h"

#include "messages/window_messages.h"
#include "sotp/message.h"
#include "sotp/wire_names.h"

namespace feed {
namespace {

// Each update and the code that carries it, used both ways.
struct CodedUpdate {
  FeedUpdate update;
  int64_t code;
};
constexpr CodedUpdate kCodes[] = {
    {{FeedKind::kCity, FeedChange::kPlace}, messages::kPlaceCityNotice},
    {{FeedKind::kCity, FeedChange::kAppend}, messages::kAppendCityNotice},
    {{FeedKind::kSearch, FeedChange::kPlace}, messages::kPlaceSearchNotice},
    {{FeedKind::kSearch, FeedChange::kAppend}, messages::kAppendSearchNotice},
    {{FeedKind::kCity, FeedChange::kReset}, messages::kResetCityFeed},
    {{FeedKind::kSearch, FeedChange::kReset}, messages::kResetSearchFeed},
};

}  // namespace

int64_t CodeOf(FeedUpdate update) {
  for (const CodedUpdate& c : kCodes) {
    if (c.update == update) return c.code;
  }
  return 0;  // not reached: every update has its code
}

std::optional<FeedUpdate> UpdateOfCode(int64_t code) {
  for (const CodedUpdate& c : kCodes) {
    if (c.code == code) return c.update;
  }
  return std::nullopt;
}

std::optional<FeedPost> FeedRouter::Route(const sotp::CPPSotp2& message, bool own_notices_shown) {
  const int32_t sign = message.SignOf();
  if (std::optional<FeedKind> counted = CountedFeedOfSign(sign)) {
    // The counter changes only when the window applies the reset, after every live notice posted
    // before this reply: set here, a notice appended meanwhile would count on top of the reply.
    return FeedPost{CodeOf({*counted, FeedChange::kReset}),
                    AnnouncedLength(message.ReadInt(sotp::wire::kMsgCount)), nullptr};
  }
  std::optional<NoticeRoute> route = RouteOfSign(sign);
  if (!route) return std::nullopt;
  std::unique_ptr<CMessageElementUI> record = BuildRecord(message, own_notices_shown);
  if (!record) return std::nullopt;
  return FeedPost{CodeOf({route->feed, route->live ? FeedChange::kAppend : FeedChange::kPlace}), 0,
                  std::move(record)};
}

int32_t FeedRouter::ApplyCountReply(FeedKind feed, int32_t announced) {
  return CounterOf(feed).SetFromCountReply(announced);
}

int32_t FeedRouter::CountAppended(FeedKind feed, int64_t count) {
  return CounterOf(feed).AddLiveNotice(count);
}

int32_t FeedRouter::Count(FeedKind feed) const {
  return CounterOf(feed).Value();
}

std::string FeedRouter::Label(FeedKind feed) const {
  return CounterLabel(feed, Count(feed));
}

FeedCounter& FeedRouter::CounterOf(FeedKind feed) {
  return feed == FeedKind::kCity ? city_ : search_;
}

const FeedCounter& FeedRouter::CounterOf(FeedKind feed) const {
  return feed == FeedKind::kCity ? city_ : search_;
}

}  // namespace feed

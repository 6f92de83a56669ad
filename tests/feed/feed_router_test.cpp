/*
 * Checks FeedRouter, which turns parsed service messages into posts for the window. Notices under
 * the four notice signs become a record posted with a place or append code for the city or search
 * store. Count replies under the city-change, search and own-notices signs become a reset code
 * that carries the count. Routing leaves both counters alone: the window then applies a count
 * reply or counts an appended live notice, and each store's label is built from its counter.
 * Posted codes map back to their store and change through UpdateOfCode.
 */
#include "mainwindow/feed/feed_router.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "messages/window_messages.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"

namespace feed {
namespace {

using sotp::zavParameter;

// Runs the composed wire text through the parser, so Route gets a message built the way a received
// one is; a failed parse is recorded as a test failure, and the message is still returned so the
// test goes on.
sotp::CPPSotp2 Parsed(const std::string& wire) {
  sotp::CPPSotp2 message;
  EXPECT_TRUE(message.Parse(wire));
  return message;
}

// A notice pushed by the service.
sotp::CPPSotp2 Notice(int32_t sign, const std::string& text) {
  // A full date-time is sent; the cases below expect the live signs to keep only its time of day,
  // 08:31:05.
  sotp::zavParameterMap p;
  p.Insert(zavParameter::Int("LineNum", 4));
  p.Insert(zavParameter::Text("Message", text));
  p.Insert(zavParameter::Text("SendTime", "2016-05-12 08:31:05"));
  return Parsed(sotp::ComposePush(sign, p));
}

// The reply to a call that announces a count; no MsgCount when count is empty.
sotp::CPPSotp2 CountReply(int32_t sign, std::optional<int32_t> count) {
  sotp::zavParameterMap p;
  // Leaving MsgCount out is the reply the nullopt case uses, which must still post a reset, with
  // 0.
  if (count) p.Insert(zavParameter::Int("MsgCount", *count));
  return Parsed(sotp::ComposeCallResponse(0, 9, sign, p));
}

TEST(FeedRouterTest, NoticesBecomeRecordsPostedToTheirStore) {
  struct Case {
    int32_t sign;
    bool own_notices_shown;
    std::optional<int64_t> code;  // nothing: nothing is posted
    std::string send_time;        // of the posted record
  };
  // The page signs keep the whole SendTime and the live signs post only its time; every posted
  // record carries arg 0.
  const Case cases[] = {
      {sotp::kSignNotice, false, messages::kPlaceCityNotice, "2016-05-12 08:31:05"},
      {sotp::kSignLiveCityNotice, false, messages::kAppendCityNotice, "08:31:05"},
      {sotp::kSignSearchNotice, false, messages::kPlaceSearchNotice, "2016-05-12 08:31:05"},
      {sotp::kSignLiveSearchNotice, false, messages::kAppendSearchNotice, "08:31:05"},
      // While the search results show the user's own notices, only live search hits are dropped.
      {sotp::kSignLiveSearchNotice, true, std::nullopt, ""},
      {sotp::kSignSearchNotice, true, messages::kPlaceSearchNotice, "2016-05-12 08:31:05"},
      {sotp::kSignLiveCityNotice, true, messages::kAppendCityNotice, "08:31:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sign " << c.sign << " own " << c.own_notices_shown);
    // A fresh router for each case, so no counter carries over from an earlier case.
    FeedRouter router;
    std::optional<FeedPost> post = router.Route(Notice(c.sign, "求车 9.6米"), c.own_notices_shown);
    // A post exists exactly when the case names a code; the dropped live-search case ends after
    // this check.
    ASSERT_EQ(post.has_value(), c.code.has_value());
    if (!c.code) continue;
    EXPECT_EQ(post->code, *c.code);
    EXPECT_EQ(post->arg, 0);
    ASSERT_NE(post->record, nullptr);
    EXPECT_EQ(post->record->Message, "求车 9.6米");
    EXPECT_EQ(post->record->LineNum, 4);
    EXPECT_EQ(post->record->SendTime, c.send_time);
    // Notices do not count by themselves: a live one counts when the window appends it.
    EXPECT_EQ(router.Count(FeedKind::kCity), 0);
    EXPECT_EQ(router.Count(FeedKind::kSearch), 0);
  }
}

TEST(FeedRouterTest, CountRepliesSetTheirCounterAndPostTheReset) {
  struct Case {
    int32_t sign;
    std::optional<int32_t> msg_count;
    int64_t code;
    int32_t count;
    FeedKind feed;
  };
  // A negative MsgCount (-5) and a missing one both post and apply 0; search and own-notices
  // replies both reset the search store.
  const Case cases[] = {
      {sotp::kSignCityChange, 250, messages::kResetCityFeed, 250, FeedKind::kCity},
      {sotp::kSignCityChange, std::nullopt, messages::kResetCityFeed, 0, FeedKind::kCity},
      {sotp::kSignSearch, -5, messages::kResetSearchFeed, 0, FeedKind::kSearch},
      {sotp::kSignMyNotices, 3, messages::kResetSearchFeed, 3, FeedKind::kSearch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sign " << c.sign);
    FeedRouter router;
    // The other store's counter holds a value that must survive.
    const FeedKind other = c.feed == FeedKind::kCity ? FeedKind::kSearch : FeedKind::kCity;
    // Set before routing so the last check shows that applying one store's count leaves the
    // other's 77 untouched.
    router.ApplyCountReply(other, 77);
    std::optional<FeedPost> post = router.Route(CountReply(c.sign, c.msg_count), true);
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(post->code, c.code);
    EXPECT_EQ(post->arg, c.count);
    EXPECT_EQ(post->record, nullptr);
    // Routing counts nothing; the window applies the count with the reset.
    EXPECT_EQ(router.Count(c.feed), 0);
    // Feeding the posted arg back into ApplyCountReply gives the case's count, so the arg is
    // exactly what the window must apply.
    EXPECT_EQ(router.ApplyCountReply(c.feed, static_cast<int32_t>(post->arg)), c.count);
    EXPECT_EQ(router.Count(other), 77);
  }
}

TEST(FeedRouterTest, OtherMessagesPostNothingAndCountNothing) {
  FeedRouter router;
  // Set beforehand, so the final check shows that no routed message here changed the city counter.
  router.ApplyCountReply(FeedKind::kCity, 10);
  // The known signs that carry no feed, plus 0 and 99, which are not among the named signs.
  for (int32_t sign : std::initializer_list<int32_t>{
           sotp::kSignLogin, sotp::kSignHistoryPage, sotp::kSignSearchPage, sotp::kSignPublish,
           sotp::kSignUserInfo, sotp::kSignKicked, sotp::kSignOfflineOrder, sotp::kSignServiceNotice,
           sotp::kSignSuperSearch, 0, 99}) {
    // Both message shapes are tried under each sign, so neither a count reply nor a notice posts
    // anything.
    EXPECT_FALSE(router.Route(CountReply(sign, 5), false).has_value()) << sign;
    EXPECT_FALSE(router.Route(Notice(sign, "x"), false).has_value()) << sign;
  }
  EXPECT_EQ(router.Count(FeedKind::kCity), 10);
  EXPECT_EQ(router.Count(FeedKind::kSearch), 0);
}

TEST(FeedRouterTest, EveryPostedCodeReadsBackAsItsUpdateAndNoOtherCodeDoes) {
  // All six store and change pairs must survive CodeOf followed by UpdateOfCode unchanged.
  for (FeedKind feed : {FeedKind::kCity, FeedKind::kSearch}) {
    for (FeedChange change : {FeedChange::kPlace, FeedChange::kAppend, FeedChange::kReset}) {
      const FeedUpdate update{feed, change};
      const std::optional<FeedUpdate> back = UpdateOfCode(CodeOf(update));
      ASSERT_TRUE(back.has_value()) << CodeOf(update);
      EXPECT_EQ(*back, update) << CodeOf(update);
    }
  }
  // None of these codes is one that CodeOf produces, so each must read back as nothing.
  for (int64_t code : {0, 100, 103, 104, 999, 1006, 1007, 1008, 1009, 1010, 1012, 1013}) {
    EXPECT_FALSE(UpdateOfCode(code).has_value()) << code;
  }
}

TEST(FeedRouterTest, AppendedLiveNoticesCountInTheirOwnStoreAndShowInItsLabel) {
  FeedRouter router;
  router.ApplyCountReply(FeedKind::kCity, 250);
  router.ApplyCountReply(FeedKind::kSearch, 0);
  // CountAppended adds one to the counter and returns the new total: 250 becomes 251, and the
  // search store goes from 0 to 1, then 2.
  EXPECT_EQ(router.CountAppended(FeedKind::kCity), 251);
  EXPECT_EQ(router.Label(FeedKind::kCity), "{f 微软雅黑 13}共251条信息{/f}");
  EXPECT_EQ(router.CountAppended(FeedKind::kSearch), 1);
  EXPECT_EQ(router.CountAppended(FeedKind::kSearch), 2);
  // The search label differs from the city one only by the space after the font tag.
  EXPECT_EQ(router.Label(FeedKind::kSearch), "{f 微软雅黑 13} 共2条信息{/f}");
  EXPECT_EQ(router.Count(FeedKind::kCity), 251);
  // A new count reply starts the counter again from the count.
  router.ApplyCountReply(FeedKind::kCity, 40);
  EXPECT_EQ(router.Label(FeedKind::kCity), "{f 微软雅黑 13}共40条信息{/f}");
}

}  // namespace
}  // namespace feed

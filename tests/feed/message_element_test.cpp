/*
 * Tests how a parsed notice message becomes a feed row, which signs route to which feed, and the
 * feed counter with its label. Each message is composed as wire bytes with ComposePush and parsed
 * back, so BuildRecord sees what the dispatch thread sees. BuildRecord takes the message and a
 * flag saying the search results show the user's own notices, and returns null when it makes no
 * record. RouteOfSign maps signs 2, 10, 11 and 12 to a feed and a live flag. FeedCounter keeps a
 * count set by count replies and raised by live notices.
 */
#include "mainwindow/feed/message_element.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "mainwindow/feed/feed_counter.h"
#include "mainwindow/feed/feed_kind.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"

namespace feed {
namespace {

using sotp::zavParameter;

// A notice message as the dispatch thread receives it: composed as wire bytes, then parsed.
sotp::CPPSotp2 Received(int32_t sign, const sotp::zavParameterMap& params) {
  sotp::CPPSotp2 message;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning void.
  EXPECT_TRUE(message.Parse(sotp::ComposePush(sign, params)));
  EXPECT_EQ(message.SignOf(), sign);
  return message;
}

// Fills the twelve parameters the tests read back, each with its own value so that a swap of two
// fields shows; only SendTime varies between callers.
sotp::zavParameterMap FullNotice(const std::string& send_time) {
  sotp::zavParameterMap p;
  p.Insert(zavParameter::Int("ID", 7001));
  p.Insert(zavParameter::Int("GlobalID", 880012));
  p.Insert(zavParameter::Int("UserID", 4242));
  p.Insert(zavParameter::Int("TypeID", 2));
  p.Insert(zavParameter::Int("CityID", 311));
  p.Insert(zavParameter::Int("LineNum", 17));
  p.Insert(zavParameter::Text("FromCity", "石家庄"));
  p.Insert(zavParameter::Text("ToCity", "广州"));
  p.Insert(zavParameter::Text("Message", "求钢材车 9.6米"));
  p.Insert(zavParameter::Text("Phone", "0311-85551234"));
  p.Insert(zavParameter::Text("SendTime", send_time));
  p.Insert(zavParameter::Text("State", "已删除"));
  return p;
}

TEST(BuildRecordTest, ReadsEveryFieldOfAPageNotice) {
  // The false flag keeps live search hits; for this page notice the flag makes no difference.
  auto row = BuildRecord(Received(sotp::kSignNotice, FullNotice("2016-05-12 08:31:05")), false);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->ID, 7001);
  EXPECT_EQ(row->GlobalID, 880012);
  EXPECT_EQ(row->UserID, 4242);
  EXPECT_EQ(row->TypeID, 2);
  EXPECT_EQ(row->CityID, 311);
  EXPECT_EQ(row->LineNum, 17);
  EXPECT_EQ(row->FromCity, "石家庄");
  EXPECT_EQ(row->ToCity, "广州");
  EXPECT_EQ(row->Message, "求钢材车 9.6米");
  EXPECT_EQ(row->Phone, "0311-85551234");
  EXPECT_EQ(row->SendTime, "2016-05-12 08:31:05");  // a page notice keeps the date
  EXPECT_EQ(row->State, "已删除");
  // A row built with Message set is not a placeholder, and a freshly built row is unselected and
  // has no owner.
  EXPECT_FALSE(row->IsPlaceholder());
  EXPECT_FALSE(row->Selected());
  EXPECT_EQ(row->Owner(), nullptr);
}

// Absent integer parameters read as -1 and absent texts as empty, so -1 is how a missing number
// differs from a sent zero.
TEST(BuildRecordTest, MissingParametersReadMinusOneAndEmpty) {
  sotp::zavParameterMap p;
  p.Insert(zavParameter::Text("Message", "只有内容"));
  p.Insert(zavParameter::Int("ID", 0));  // present zero stays zero
  auto row = BuildRecord(Received(sotp::kSignLiveCityNotice, p), false);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->ID, 0);
  for (int32_t value : {row->GlobalID, row->UserID, row->TypeID, row->CityID, row->LineNum}) {
    EXPECT_EQ(value, -1);
  }
  for (const std::string* text : {&row->FromCity, &row->ToCity, &row->Phone, &row->SendTime, &row->State}) {
    EXPECT_EQ(*text, "");
  }
  EXPECT_EQ(row->Message, "只有内容");

  // A notice without text is kept and shown like a placeholder.
  auto empty = BuildRecord(Received(sotp::kSignSearchNotice, sotp::zavParameterMap()), false);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->IsPlaceholder());
  // Even with no parameters at all, the integer fields still take -1.
  EXPECT_EQ(empty->LineNum, -1);
}

TEST(BuildRecordTest, LiveNoticesKeepOnlyTheTimeOfSendTime) {
  struct Case {
    int32_t sign;
    std::string send_time;
    std::string kept;
  };
  // For the two live signs, SendTime is cut after its first space unless that space is at index 0.
  // So "2016-05-12 08:31:05" keeps "08:31:05", "2016-05-12 " keeps "", and " 08:31:05" stays
  // whole. Page and search notices keep SendTime unchanged.
  const Case cases[] = {
      {sotp::kSignLiveCityNotice, "2016-05-12 08:31:05", "08:31:05"},
      {sotp::kSignLiveSearchNotice, "2016-05-12 08:31:05", "08:31:05"},
      {sotp::kSignLiveCityNotice, "08:31:05", "08:31:05"},    // no space: as is
      {sotp::kSignLiveCityNotice, " 08:31:05", " 08:31:05"},  // a space at the very start does not count
      {sotp::kSignLiveSearchNotice, "5月12日 08:31 晚", "08:31 晚"},  // only the first space cuts
      {sotp::kSignLiveCityNotice, "2016-05-12 ", ""},
      {sotp::kSignNotice, "2016-05-12 08:31:05", "2016-05-12 08:31:05"},
      {sotp::kSignSearchNotice, "2016-05-12 08:31:05", "2016-05-12 08:31:05"},
  };
  for (const Case& c : cases) {
    auto row = BuildRecord(Received(c.sign, FullNotice(c.send_time)), false);
    ASSERT_NE(row, nullptr) << c.sign;
    EXPECT_EQ(row->SendTime, c.kept) << "sign " << c.sign << " SendTime '" << c.send_time << "'";
  }
}

// The flag is BuildRecord's second argument and only turns sign kSignLiveSearchNotice into null.
TEST(BuildRecordTest, OwnNoticesDropLiveSearchHitsOnly) {
  // While the search results show the user's own notices, live search hits are dropped.
  EXPECT_EQ(BuildRecord(Received(sotp::kSignLiveSearchNotice, FullNotice("x")), true), nullptr);
  // After a new search they are kept again.
  EXPECT_NE(BuildRecord(Received(sotp::kSignLiveSearchNotice, FullNotice("x")), false), nullptr);
  // The flag concerns the search results only.
  for (int32_t sign : {sotp::kSignNotice, sotp::kSignLiveCityNotice, sotp::kSignSearchNotice}) {
    EXPECT_NE(BuildRecord(Received(sign, FullNotice("x")), true), nullptr) << sign;
  }
  // Count replies and every other sign make no record.
  for (int32_t sign : {1, 3, 6, 9, 13, 22}) {
    // These signs give null even with a full set of parameters.
    EXPECT_EQ(BuildRecord(Received(sign, FullNotice("x")), false), nullptr) << sign;
  }
}

TEST(NoticeRouteTest, SignsPickStoreAndOperation) {
  struct Case {
    int32_t sign;
    FeedKind feed;
    bool live;
  };
  for (const Case& c : {Case{2, FeedKind::kCity, false}, Case{10, FeedKind::kCity, true},
                        Case{11, FeedKind::kSearch, false}, Case{12, FeedKind::kSearch, true}}) {
    // feed picks the city or search store; live is true for signs 10 and 12 and false for 2 and
    // 11.
    auto route = RouteOfSign(c.sign);
    ASSERT_TRUE(route.has_value()) << c.sign;
    EXPECT_EQ(route->feed, c.feed) << c.sign;
    EXPECT_EQ(route->live, c.live) << c.sign;
  }
  // Every other sign here, including 0 and -2, yields an empty optional.
  for (int32_t sign : {0, 1, 3, 6, 14, 22, -2}) EXPECT_FALSE(RouteOfSign(sign).has_value()) << sign;
}

TEST(FeedCounterTest, CountRepliesAndLiveNotices) {
  FeedCounter counter;
  // SetFromCountReply stores the count and returns the value shown, and AddLiveNotice adds one and
  // returns the new value: 100, then 101.
  EXPECT_EQ(counter.SetFromCountReply(100), 100);
  EXPECT_EQ(counter.AddLiveNotice(), 101);
  EXPECT_EQ(counter.Value(), 101);
  // A negative count shows 0 and resets the store to nothing.
  EXPECT_EQ(counter.SetFromCountReply(-5), 0);
  EXPECT_EQ(counter.Value(), 0);
  // AnnouncedLength clamps from below at zero, even for INT_MIN, so after -5 the counter reads 0
  // and the next live notice makes it 1.
  EXPECT_EQ(AnnouncedLength(-5), 0);
  EXPECT_EQ(AnnouncedLength(INT_MIN), 0);
  EXPECT_EQ(AnnouncedLength(250), 250);
  EXPECT_EQ(counter.AddLiveNotice(), 1);
}

TEST(FeedCounterTest, LabelsOfBothStores) {
  // The two labels differ only by the space before 共 in the search label.
  EXPECT_EQ(CounterLabel(FeedKind::kCity, 250), "{f 微软雅黑 13}共250条信息{/f}");
  EXPECT_EQ(CounterLabel(FeedKind::kSearch, 0), "{f 微软雅黑 13} 共0条信息{/f}");
}

}  // namespace
}  // namespace feed

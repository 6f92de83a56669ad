/*
 * Checks that a notice sent through NoticeBusMessage and read back by ReadBusMessage under its
 * city subject keeps every field. It also checks which subject and body pairs ReadBusMessage
 * delivers: unknown subjects and city-notice bodies that do not parse are dropped, while the
 * everyone and account-push subjects are delivered whatever their body holds.
 */
#include "bus/bus_messages.h"

#include <gtest/gtest.h>

namespace freightd {
namespace {

TEST(BusMessages, ANoticeReachesTheOtherNodesWhole) {
  Notice n;
  // An id near the top of the signed 32-bit range shows that large ids come back unchanged.
  n.global_id = 2123456789;
  n.type = 2;
  n.user_id = 17;
  n.city_id = 311;
  n.from_city = "石家庄";
  n.to_city = "北京";
  n.message = "求车；9.6米，明早装 = 一车";
  n.phone = "13800001111";
  n.send_time = "2026-12-13 08:30:00";
  const auto delivery = ReadBusMessage(CityNoticeSubject(n.city_id), NoticeBusMessage(n));
  ASSERT_TRUE(delivery && delivery->notice);
  const Notice& read = *delivery->notice;
  EXPECT_EQ(delivery->target.kind, LiveSubject::Kind::kCityNotice);
  EXPECT_EQ(std::tie(read.global_id, read.type, read.user_id, read.city_id),
            std::tie(n.global_id, n.type, n.user_id, n.city_id));
  // state is compared though never set, so its default value must also survive the round trip.
  EXPECT_EQ(std::tie(read.from_city, read.to_city, read.message, read.phone, read.state, read.send_time),
            std::tie(n.from_city, n.to_city, n.message, n.phone, n.state, n.send_time));
}

TEST(BusMessages, OnlyOurSubjectsAndNoticesThatParseAreDelivered) {
  const struct {
    std::string subject, body;
    bool delivered;
  } cases[] = {
      {"other.live.everyone", "", false},
      {CityNoticeSubject(10), "not a message", false},
      {EveryoneSubject(), "whatever the sessions get", true},
      {AccountPushSubject("demo", true), "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadBusMessage(c.subject, c.body).has_value(), c.delivered) << c.subject;
  // The account named in the subject reaches the delivery's target even when the body is empty.
  EXPECT_EQ(ReadBusMessage(AccountPushSubject("demo", true), "")->target.account, "demo");
}

}  // namespace
}  // namespace freightd

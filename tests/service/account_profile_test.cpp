#include "service/account_profile.h"

#include <gtest/gtest.h>

#include <map>

namespace service {
namespace {

// A login response as name -> value.
ParameterLookup Response(std::map<std::string, ReceivedValue> values) {
  // The lambda owns the moved-in map, so the lookup stays valid after Response returns. A missing
  // name gives nullopt, which the reader treats as an absent parameter.
  return [values = std::move(values)](const std::string& name) -> std::optional<ReceivedValue> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}
ReceivedValue T(std::string text) {
  // A text value has its int flag false and its integer part 0.
  return {false, 0, std::move(text)};
}
ReceivedValue I(int32_t value) {
  // An int value carries its decimal text alongside the number.
  return {true, value, std::to_string(value)};
}

TEST(AccountProfile, ReadsEveryFieldOfALoginResponse) {
  AccountProfile profile;
  ReadAccountProfile(Response({{"Account", T("demo")},
                               {"UserID", I(1001)},
                               {"City", T("石家庄")},
                               {"DefaultCity", T("北京")},
                               {"Phone1", T("0311-8888")},
                               {"Mobile", T("13800000000")},
                               {"UserType", T("39")},
                               {"Gender", T("1")},
                               {"Company", T("顺达物流")},
                               {"SendInterval", I(45)},
                               {"Number", T("A12")},
                               {"LocalKeyWord", T("钢材,煤炭;化肥")},
                               {"ClientIP", T("127.0.0.1")}}),
                     profile);
  EXPECT_EQ(profile.account, "demo");
  EXPECT_EQ(profile.user_id, 1001);
  EXPECT_EQ(profile.city, "石家庄");
  EXPECT_EQ(profile.default_city, "北京");
  EXPECT_EQ(profile.phone1, "0311-8888");
  EXPECT_EQ(profile.mobile, "13800000000");
  EXPECT_EQ(profile.user_type, "39");
  EXPECT_EQ(profile.gender, "男");
  EXPECT_EQ(profile.company, "顺达物流");
  EXPECT_EQ(profile.send_interval, 45);
  EXPECT_EQ(profile.number, "A12");
  // The keyword text is split at both "," and ";", and each word ends with "$" after the fixed
  // prefix.
  EXPECT_EQ(profile.local_keyword_list, "地方特色关键字|钢材$煤炭$化肥$");
  EXPECT_EQ(profile.client_ip, "127.0.0.1");
  EXPECT_EQ(profile.phone2, "");  // absent texts read empty
}

TEST(AccountProfile, IntegersOnlyWhenAnnouncedAsInt) {
  AccountProfile profile;
  profile.user_id = 5;
  // The text "1001" is not parsed as a number: user_id becomes 0, and the earlier 5 is
  // overwritten.
  ReadAccountProfile(Response({{"UserID", T("1001")}}), profile);
  EXPECT_EQ(profile.user_id, 0);
}

TEST(AccountProfile, SendIntervalOnlyWhenPresentAndZeroMeansDefault) {
  AccountProfile profile;
  profile.send_interval = 77;
  ReadAccountProfile(Response({}), profile);
  EXPECT_EQ(profile.send_interval, 77);
  ReadAccountProfile(Response({{"SendInterval", I(0)}}), profile);
  // An announced 0 turns into the default 30, while a missing SendInterval leaves the old 77.
  EXPECT_EQ(profile.send_interval, 30);
  ReadAccountProfile(Response({{"SendInterval", T("abc")}}), profile);
  EXPECT_EQ(profile.send_interval, 30);  // present but not an int: 0, so the default
}

TEST(AccountProfile, GenderMapping) {
  const std::pair<std::string, std::string> cases[] = {{"0", ""},  {"1", "男"},  {"2", "女"},
                                                       {"3", "3"}, {"女", "女"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(MapGender(in), out) << in;
}

TEST(AccountProfile, LocalKeywordListEntry) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "地方特色关键字|$"},
      {"钢材,煤炭;化肥", "地方特色关键字|钢材$煤炭$化肥$"},
      {"钢材$", "地方特色关键字|钢材$"},
      {"钢材;", "地方特色关键字|钢材$"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(LocalKeywordListEntry(in), out) << in;
}

}  // namespace
}  // namespace service

// The city switch rule: national, province-level and city-level accounts.
#include "mainwindow/city_tree/core/city_switch_rule.h"

#include <gtest/gtest.h>

namespace city_tree {
namespace {

TEST(CitySwitch, ScopeDecidesBetweenCityChangeAndAMessage) {
  // UserType: the third character from the end is the scope code.
  struct Case {
    const char* user_type;
    const char* own_city;
    const char* clicked;
    bool switches;
    const char* message;
  } cases[] = {
      {"0010", "保定", "广州", true, ""},                       // national
      {"10", "保定", "广州", true, ""},                         // too short: national
      {"0110", "保定", "唐山", true, ""},                       // province level, same province
      {"0110", "保定", "广州", false, kProvinceSwitchRefused},  // province level, elsewhere
      {"0110", "唐山", "北京", true, ""},                       // 北京 counts as 河北
      {"0210", "保定", "保定", true, ""},                       // city level, own city
      {"0210", "保定", "唐山", false, kCitySwitchRefused},      // city level, another city
      {"0910", "保定", "保定", false, kCitySwitchRefused},      // unknown code
  };
  const places::CCityList places;
  for (const Case& c : cases) {
    CitySwitch s = DecideCitySwitch({c.user_type, c.own_city}, c.clicked, 2, places);
    SCOPED_TRACE(std::string(c.user_type) + " " + c.own_city + " -> " + c.clicked);
    if (c.switches) {
      EXPECT_EQ(s.city, c.clicked);
      EXPECT_EQ(s.type, 2);  // the notice type of the last switch is kept
      EXPECT_FALSE(s.message);
    } else {
      EXPECT_FALSE(s.city);
      ASSERT_TRUE(s.message);
      EXPECT_EQ(s.message->text, c.message);
      EXPECT_EQ(s.message->caption, "提示");
    }
  }
}

}  // namespace
}  // namespace city_tree

// The city switch from the tree: national, province-level and city-level accounts.
#include "mainwindow/city_tree/city_switch.h"

#include <gtest/gtest.h>

#include "ui/testing/app.h"

namespace citytree {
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

TEST(CitySwitch, RefusalIsShownAndNothingIsSent) {
  ui::testing::App app;
  std::vector<std::string> sent;
  auto city_change = [&](const std::string& city, int32_t type) {
    sent.push_back(city + "/" + std::to_string(type));
    return true;
  };
  EXPECT_FALSE(SwitchCity(nullptr, {"0210", "保定"}, "唐山", 1, city_change));
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(app.dialogs().Last().text, kCitySwitchRefused);
  EXPECT_EQ(app.dialogs().Last().caption, "提示");

  EXPECT_TRUE(SwitchCity(nullptr, {"0210", "保定"}, "保定", 1, city_change));
  EXPECT_EQ(sent, std::vector<std::string>{"保定/1"});
  EXPECT_EQ(app.dialogs().Entries().size(), 1u);
}

}  // namespace
}  // namespace citytree

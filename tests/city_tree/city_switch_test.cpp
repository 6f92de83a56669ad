// The city switch from the tree: a refusal is told and nothing is sent.
#include "mainwindow/city_tree/city_switch.h"

#include <gtest/gtest.h>

#include "ui/testing/app.h"

namespace city_tree {
namespace {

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
}  // namespace city_tree

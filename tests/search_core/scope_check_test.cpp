#include "search/search_core/scope_check.h"

#include <gtest/gtest.h>

#include "printers.h"
#include "service/account_profile.h"

namespace search_core {
namespace {

TEST(ScopeCode, IsTheThirdCharacterFromTheEnd) {
  const std::pair<std::string, char> cases[] = {
      {"0210", '2'}, {"0110", '1'}, {"0010", '0'},
      {"210", '2'},  {"5000", '0'}, {"21", '0'},  // shorter than three: national
      {"2", '0'},    {"", '0'},
  };
  for (const auto& [user_type, code] : cases) EXPECT_EQ(ScopeCode(user_type), code) << user_type;
}

TEST(ScopeCheck, FollowsTheAccountLevel) {
  struct Case {
    std::string user_type;
    std::string city;
    std::string cities;
    const char* refusal;  // nullptr: allowed
  };
  const char* const kProvince = kProvinceScopeRefused;
  const char* const kCity = kCityScopeRefused;
  const Case cases[] = {
      // National accounts search anywhere, the whole country included.
      {"0010", "保定", "广州,上海", nullptr},
      {"0010", "保定", "", nullptr},
      {"21", "保定", "广州", nullptr},  // too short a user type counts as national
      {"", "", "拉萨", nullptr},
      // City level: exactly the account's city.
      {"0210", "保定", "保定", nullptr},
      {"0210", "保定", "廊坊", kCity},
      {"0210", "保定", "保定,保定", kCity},
      {"0210", "保定", "", kCity},
      // Province level: every city in the account's province; 北京 and 天津 count as 河北.
      {"0110", "保定", "保定", nullptr},
      {"0110", "保定", "廊坊,石家庄", nullptr},
      {"0110", "保定", "北京", nullptr},
      {"0110", "保定", "天津,唐山", nullptr},
      {"0110", "保定", " 廊坊, 沧州 ", nullptr},  // the list is trimmed, and so is the rest after a ","
      {"0110", "保定", "太原", kProvince},
      {"0110", "保定", "廊坊,太原", kProvince},
      {"0110", "保定", "上海", kProvince},
      {"0110", "保定", "", kProvince},
      {"0110", "保定", ",,", kProvince},  // no city at all
      // The mapping is for the searched cities only: an account of 北京 itself is in 北京.
      {"0110", "北京", "北京", kProvince},
      {"0110", "北京", "保定", kProvince},
      {"0110", "太原", "大同,晋中", nullptr},
      // Unknown codes are refused with the city-level text.
      {"0310", "保定", "保定", kCity},
      {"0x10", "保定", "保定", kCity},
  };
  const places::CCityList places;
  for (const Case& c : cases) {
    const ScopeVerdict verdict = CheckSearchScope({c.user_type, c.city}, c.cities, places);
    const ScopeVerdict expected = c.refusal ? ScopeVerdict{false, c.refusal} : ScopeVerdict{true, ""};
    EXPECT_EQ(verdict, expected) << c.user_type << " " << c.city << " [" << c.cities << "]";
  }
}

TEST(ScopeCheck, RefusalIsAMessageBoxWithThePromptCaption) {
  service::AccountProfile profile;
  profile.user_type = "0210";
  profile.city = "保定";
  const SearchScope scope = SearchScope::Of(profile);
  EXPECT_EQ(ScopeRefusal(scope, "保定"), std::nullopt);
  EXPECT_EQ(ScopeRefusal(scope, "廊坊"), (UserMessage{"市级用户不能搜索本市以外的信息！", "提示"}));
  profile.user_type = "110";
  EXPECT_EQ(ScopeRefusal(SearchScope::Of(profile), "太原"),
            (UserMessage{"省级用户不能搜索本省以外的信息！", "提示"}));
}

}  // namespace
}  // namespace search_core

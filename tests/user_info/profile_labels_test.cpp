/*
 * Tests ProfileLabels, which turns a user information answer into pairs of control name and text.
 * Answer builds each input the way a reply travels: parameters go into a map, are composed into an
 * OK call response for the user information signature and are parsed back, so ProfileLabels sees a
 * parsed message. LabelOf returns <absent> for a control with no pair, which keeps a missing label
 * apart from one with empty text.
 */
#include "mainwindow/user_info/core/profile_labels.h"

#include <gtest/gtest.h>

#include "sotp/message.h"
#include "sotp/vocabulary.h"

namespace user_info {
namespace {

using sotp::zavParameter;

sotp::CPPSotp2 Answer(const std::vector<zavParameter>& params) {
  sotp::zavParameterMap map;
  for (const auto& p : params) map.Insert(p);
  sotp::CPPSotp2 message;
  // A failed parse is recorded as a test failure, but the message is still returned.
  EXPECT_TRUE(message.Parse(sotp::ComposeCallResponse(sotp::kResultOk, 9, sotp::kSignUserInfo, map)));
  return message;
}

std::string LabelOf(const std::vector<LabelText>& labels, const std::string& control) {
  for (const auto& l : labels) {
    if (l.control == control) return l.text;
  }
  return "<absent>";
}

TEST(ProfileLabelsTest, EveryLabelShowsItsParameterInTableOrder) {
  const auto labels = ProfileLabels(Answer({
      zavParameter::Text("Rank", "金牌会员"),
      zavParameter::Text("City", "北京"),
      zavParameter::Text("CreditSite", "http://credit/1"),
      zavParameter::Text("YellowPages", "黄页"),
      zavParameter::Text("Phone1", "010-1"),
      zavParameter::Text("Phone2", "010-2"),
      zavParameter::Text("Mobile", "138"),
      zavParameter::Text("NetPhone", "net"),
      zavParameter::Text("Name", "演示用户"),
      zavParameter::Text("RealName", "张三"),
      zavParameter::Text("Company", "公司 '--"),
      zavParameter::Text("Address", "地址"),
      zavParameter::Text("WebSite", "http://example.test"),
  }));
  const std::vector<LabelText> expected = {
      {"txtuserrank", "金牌会员"},
      {"txtusercity", "北京"},
      {"txtcreditsite", "http://credit/1"},
      {"txtyellowpage", "黄页"},
      {"txtphone1", "010-1"},
      {"txtphone2", "010-2"},
      {"txtmobile", "138"},
      {"txtnetphone", "net"},
      {"txtusername", "演示用户"},
      {"txtrealname", "张三"},
      {"txtcompany", "公司 '--"},
      {"txtaddress", "地址"},
      {"txtwebsite", "http://example.test"},
  };
  // Comparing the whole vectors checks the table order and that no extra pairs appear; the company
  // text with a quote and dashes passes through unchanged.
  EXPECT_EQ(labels, expected);
}

TEST(ProfileLabelsTest, EmptyWebSiteShowsHttpAndEmptyCreditSiteIsLeftAlone) {
  struct Case {
    std::vector<zavParameter> params;
    std::string website, credit_site;
  };
  const Case cases[] = {
      {{}, "http://", "<absent>"},  // absent parameters
      {{zavParameter::Text("WebSite", ""), zavParameter::Text("CreditSite", "")}, "http://", "<absent>"},
      {{zavParameter::Text("WebSite", "w"), zavParameter::Text("CreditSite", "c")}, "w", "c"},
  };
  for (const Case& c : cases) {
    const auto labels = ProfileLabels(Answer(c.params));
    EXPECT_EQ(LabelOf(labels, "txtwebsite"), c.website);
    EXPECT_EQ(LabelOf(labels, "txtcreditsite"), c.credit_site);
    EXPECT_EQ(LabelOf(labels, "txtusername"), "");  // absent: an empty label
  }
}

}  // namespace
}  // namespace user_info

// The builder sentence, the contact string with its mask, the re-publish choices and the steps'
// decisions of the publish window.
#include <gtest/gtest.h>

#include "mainwindow/publish/core/builder_sentence.h"
#include "mainwindow/publish/core/contact_choice.h"
#include "mainwindow/publish/core/publish_steps.h"
#include "mainwindow/publish/core/resend_choice.h"

namespace {

using publish::BuilderFields;

// A freight notice with every field filled. The district value 无 stands for no district and is
// left out of the sentence.
BuilderFields Example() {
  BuilderFields f;
  f.freight = true;
  f.from_city = "石家庄";
  f.from_district = "无";
  f.to_city = "北京";
  f.to_district = "无";
  f.goods = "钢材";
  f.goods_quantity = "20";
  f.goods_unit = "吨";
  f.vehicle_count = "2";
  f.vehicle_length = "9.6";
  f.vehicle_type = "高栏车";
  f.price = "3000";
  f.price_unit = "吨";
  f.price_wording = "价格面议";
  return f;
}

TEST(BuilderSentence, Cases) {
  struct Case {
    const char* what;
    void (*change)(BuilderFields&);
    const char* sentence;
  };
  // Each case applies its change to a fresh copy of Example. Missing goods reduce to quantity,
  // unit and 货, missing vehicle details reduce to 求车, and a missing price falls back to the price
  // wording.
  const Case cases[] = {
      {"the example", [](BuilderFields&) {}, "石家庄->北京,有钢材20吨,求2辆9.6米高栏车,3000元/吨"},
      {"a vehicle notice puts the vehicle first", [](BuilderFields& f) { f.freight = false; },
       "石家庄->北京,有2辆9.6米高栏车,求钢材20吨,3000元/吨"},
      {"districts follow their cities",
       [](BuilderFields& f) {
         f.from_district = "长安区";
         f.to_district = "朝阳区";
       },
       "石家庄长安区->北京朝阳区,有钢材20吨,求2辆9.6米高栏车,3000元/吨"},
      {"no goods name, no vehicle details, the price wording",
       [](BuilderFields& f) {
         f.goods.clear();
         f.vehicle_count.clear();
         f.vehicle_length.clear();
         f.vehicle_type.clear();
         f.price.clear();
       },
       "石家庄->北京,有20吨货,求车,价格面议"},
      {"nothing but the cities",
       [](BuilderFields& f) {
         // Resets every field and sets only the start city, so the sentence has no arrow and no
         // destination.
         f = BuilderFields{};
         f.from_city = "天津";
       },
       "天津有货,求车"},
  };
  for (const Case& c : cases) {
    BuilderFields f = Example();
    c.change(f);
    EXPECT_EQ(publish::BuilderSentence(f), c.sentence) << c.what;
  }
}

TEST(BuilderSentence, AppendsToExistingTextWithASemicolon) {
  // Empty existing text gives the sentence alone; otherwise the two are joined with a semicolon.
  EXPECT_EQ(publish::AppendSentence("", "甲"), "甲");
  EXPECT_EQ(publish::AppendSentence("甲", "乙"), "甲;乙");
}

publish::ContactProfile Profile() {
  return {"0311-1234567", "95000", "0311-7654321 0311-7654322", "13800001111 13900002222",
          "顺达物流",     "张三"};
}

TEST(Contact, TickedOptionsMakeTheStringAndTheMask) {
  const auto p = Profile();
  publish::ContactOptions o;
  o.phone1 = true;
  o.phone2_text = {"0311-7654321", "0311-7654322"};
  o.mobile_text = {"13800001111", "13900002222"};
  o.phone2[1] = true;
  o.mobile[0] = true;
  o.company = true;
  // Ticked numbers are joined by single spaces, and the company follows after two spaces. The mask
  // holds one bit per ticked phone2, mobile and company choice.
  EXPECT_EQ(publish::BuildContact(p, o),
            (publish::Contact{"0311-1234567 0311-7654322 13800001111  顺达物流",
                              publish::Phone2Bit(1) | publish::MobileBit(0) | publish::kMaskCompany}));

  o = {};
  o.net_phone = true;
  o.real_name = true;
  // Net phone and real name together give mask 1 | 4 = 5.
  EXPECT_EQ(publish::BuildContact(p, o), (publish::Contact{"95000  张三", 1 | 4}));
}

TEST(Contact, WithoutATickedTelephoneEveryTelephoneFieldGoes) {
  publish::ContactProfile p = Profile();
  p.net_phone.clear();
  // With no telephone ticked, every telephone field goes in and the mask stays 0. The first field
  // is followed by two spaces.
  EXPECT_EQ(publish::BuildContact(p, {}),
            (publish::Contact{"0311-1234567  0311-7654321 0311-7654322 13800001111 13900002222", 0}));
  publish::ContactOptions company_only;
  company_only.company = true;
  EXPECT_EQ(publish::BuildContact(p, company_only).text,
            "0311-1234567  0311-7654321 0311-7654322 13800001111 13900002222  顺达物流");
}

TEST(Contact, NumbersOfAFieldAreItsFirstFourPieces) {
  // Pieces are split on whitespace with empty pieces dropped, and only the first four are kept.
  EXPECT_EQ(publish::ContactNumbers(" 1 2  3 4 5 "), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_TRUE(publish::ContactNumbers("").empty());
}

TEST(ResendChoice, ItemsAndStoredIntervals) {
  EXPECT_EQ(publish::IntervalItems().size(), 6u);
  EXPECT_EQ(publish::IntervalItems().front(), "不自动重发");
  const int32_t minutes[] = {0, 3, 5, 10, 20, 30, 0};
  // Items 0–5 map to 0, 3, 5, 10, 20 and 30 minutes; item 6, past the list, gives 0.
  for (int item = 0; item <= 6; ++item) EXPECT_EQ(publish::IntervalOfItem(item), minutes[item]) << item;
  EXPECT_EQ(publish::ItemOfStoredInterval(3), 1);
  EXPECT_EQ(publish::ItemOfStoredInterval(30), 5);
  // A stored 4 is not one of the listed minute values, so it is read as the item index itself.
  EXPECT_EQ(publish::ItemOfStoredInterval(4), 4);  // another value is the item index itself
  EXPECT_EQ(publish::CountItems(0), std::vector<std::string>{"不自动重发"});
  EXPECT_EQ(publish::CountItems(2).size(), 5u);
  EXPECT_EQ(publish::CountItems(2).back(), "一共重发 5 次");
}

TEST(PublishSteps, ResendRegistrationDependsOnIntervalAndTaskCount) {
  // An interval of 0 never registers a resend. Below three tasks the resend is registered, and at
  // three the user is asked.
  EXPECT_EQ(publish::ResendStepFor(0, 5), publish::ResendStep::kNone);
  EXPECT_EQ(publish::ResendStepFor(3, 2), publish::ResendStep::kRegister);
  EXPECT_EQ(publish::ResendStepFor(3, 3), publish::ResendStep::kAsk);
  // The question names the same limit that decides when it is asked.
  EXPECT_EQ(publish::TooManyResendQuestion(), "不能完成重发操作，您最多能重发3条信息，是否继续发布？");
}

TEST(PublishSteps, TheAccountTypeDecidesWhetherTheTextBoxesAreWritable) {
  // In every case here, the answer is true exactly when the second character from the end is 1.
  // Short and empty types give false.
  const std::pair<const char*, bool> cases[] = {{"010", true},  {"2010", true}, {"000", false},
                                                {"100", false}, {"001", false}, {"1", false},
                                                {"", false}};
  for (const auto& [type, read_only] : cases)
    EXPECT_EQ(publish::ComposesOnlyByButtons(type), read_only) << type;
}

TEST(PublishSteps, TaskAndDestination) {
  // The same-as-start wording is replaced by the start city; any other destination passes through.
  EXPECT_EQ(publish::PublishedDestination("与出发城市相同", "石家庄"), "石家庄");
  EXPECT_EQ(publish::PublishedDestination("北京", "石家庄"), "北京");
  // The key, 4242, also becomes the task's last send time. The notice fields, the interval and the
  // remaining count are copied in.
  const auto task = publish::MakeResendTask({2, "有车", "138", "石家庄", "北京"}, 4242, 5, 3);
  EXPECT_EQ(task.key, 4242);
  EXPECT_EQ(task.last_send, 4242u);
  EXPECT_EQ(task.type, 2);
  EXPECT_EQ(task.text, "有车");
  EXPECT_EQ(task.telephone, "138");
  EXPECT_EQ(task.start_city, "石家庄");
  EXPECT_EQ(task.destination_city, "北京");
  EXPECT_EQ(task.interval_minutes, 5);
  EXPECT_EQ(task.remaining, 3);
}

TEST(PublishSteps, ResultTextsByCode) {
  EXPECT_EQ(publish::ResultText(0), "{f 微软雅黑 20}    信息发布成功！{/f}");
  EXPECT_EQ(publish::ResultText(2), "{f 微软雅黑 20}    您今天发布信息条数已达上限！{/f}");
  EXPECT_EQ(publish::ResultText(-1), "{f 微软雅黑 20}    因网络错误，信息发布失败，请重新发布！{/f}");
  // Any code other than the known ones, such as 7, gets the network-error text of −1.
  EXPECT_EQ(publish::ResultText(7), publish::ResultText(-1));
}

}  // namespace

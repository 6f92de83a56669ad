/*
 * Checks ServiceOperations, which turns each client action into one Call on a CallChannel made of
 * a sign, an operation name and named text or int parameters. RecordingChannel keeps each call and
 * refuses calls while not connected, Code supplies city codes by name, and a ManualClock drives
 * publish pacing. Besides sending, the operations keep state across calls: the watched and chosen
 * city and type, the last search, the profile's user id and member number, and the time of the
 * last publish.
 */
#include "service/service_operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/manual_clock.h"

namespace service {
namespace {

// One recorded call. Text and Int look a parameter up by name and by kind and report a test
// failure when none matches, so a parameter sent as the wrong kind is caught.
struct SentCall {
  int32_t sign;
  std::string operation;
  std::vector<OutParam> params;

  std::string Text(const std::string& name) const {
    for (const auto& p : params)
      if (p.name == name && !p.is_int) return p.text;
    ADD_FAILURE() << "no text parameter " << name;
    return {};
  }
  int32_t Int(const std::string& name) const {
    for (const auto& p : params)
      if (p.name == name && p.is_int) return p.int_value;
    ADD_FAILURE() << "no int parameter " << name;
    return -999;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& p : params) names.push_back(p.name);
    return names;
  }
};

class RecordingChannel : public CallChannel {
 public:
  bool Call(int32_t sign, const std::string& operation, const std::vector<OutParam>& params) override {
    // A disconnected channel returns false and records nothing, which the tests use for a lost
    // link.
    if (!connected) return false;
    calls.push_back({sign, operation, params});
    return true;
  }
  bool connected = true;
  std::vector<SentCall> calls;
};

std::string Code(const std::string& name) {
  // Names missing from the map give an empty code.
  static const std::map<std::string, std::string> codes = {
      {"北京", "010"}, {"石家庄", "0311"}, {"天津", "022"}};
  auto it = codes.find(name);
  return it == codes.end() ? "" : it->second;
}

class Operations : public ::testing::Test {
 protected:
  RecordingChannel channel;
  // The clock starts at 100000 ms.
  testsupport::ManualClock clock{100000};
  ServiceOperations ops{channel, Code, clock};
};

TEST_F(Operations, EachOperationSendsItsSignNameAndParameters) {
  // Sets user id 4242, which GetMyMsg sends as UserID, with no member number.
  ops.SetProfileValues(4242, "");
  ASSERT_TRUE(ops.AccRegister("demo", "pw", "machine-1"));
  ASSERT_TRUE(ops.GetHistoryMsg(2));
  ASSERT_TRUE(ops.SearchPageMsg(3));
  ASSERT_TRUE(ops.GetUserInfo(77));
  ASSERT_TRUE(ops.GetInfoPhone(88));
  ASSERT_TRUE(ops.DeleteMyMsg(99));
  ASSERT_TRUE(ops.GetMyMsg());
  ASSERT_TRUE(ops.ExtractMsg(5, "备注"));

  ASSERT_EQ(channel.calls.size(), 8u);
  const auto& login = channel.calls[0];
  EXPECT_EQ(login.sign, 1);
  EXPECT_EQ(login.operation, "AccRegister");
  EXPECT_EQ(login.Text("Account"), "demo");
  EXPECT_EQ(login.Text("Password"), "pw");
  EXPECT_EQ(login.Text("Machine"), "machine-1");
  EXPECT_EQ(login.Int("ClientType"), 0);
  // The login carries the texts as given plus ClientType 0 and VerCode 36.
  EXPECT_EQ(login.Int("VerCode"), 36);

  const struct {
    int32_t sign;
    const char* operation;
    const char* param;
    int32_t value;
  } expected[] = {{4, "GetHistoryMsg", "Page", 2},     {5, "SearchPageMsg", "Page", 3},
                  {9, "GetUserInfo", "UserID", 77},    {13, "GetInfoPhone", "MsgID", 88},
                  {21, "DeleteMyMsg", "GlobalID", 99}, {22, "GetMyMsg", "UserID", 4242},
                  {24, "ExtractMsg", "GlobalID", 5}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    // calls[0] is the login, so the table's calls follow at i + 1.
    const auto& call = channel.calls[i + 1];
    EXPECT_EQ(call.sign, expected[i].sign);
    EXPECT_EQ(call.operation, expected[i].operation);
    EXPECT_EQ(call.Int(expected[i].param), expected[i].value) << expected[i].operation;
  }
  // ExtractMsg also carries its remark as the text parameter Msg.
  EXPECT_EQ(channel.calls[7].Text("Msg"), "备注");
}

TEST_F(Operations, PagesBelowOneSendNothing) {
  // A page below 1 returns true but sends nothing.
  EXPECT_TRUE(ops.GetHistoryMsg(0));
  EXPECT_TRUE(ops.SearchPageMsg(-1));
  EXPECT_TRUE(channel.calls.empty());
}

TEST_F(Operations, CityChangeSendsOncePerCityUntilTheConnectionIsLost) {
  EXPECT_TRUE(ops.CityChange("石家庄", 0));
  EXPECT_TRUE(ops.CityChange("石家庄", 0));
  ASSERT_EQ(channel.calls.size(), 1u);
  EXPECT_EQ(channel.calls[0].sign, 3);
  EXPECT_EQ(channel.calls[0].Names(), (std::vector<std::string>{"CityID", "Type", "City"}));
  // The code "0311" goes out as the integer 311, without its leading zero, along with the city
  // name.
  EXPECT_EQ(channel.calls[0].Int("CityID"), 311);
  EXPECT_EQ(channel.calls[0].Text("City"), "石家庄");
  EXPECT_EQ(ops.WatchedCity(), "石家庄");

  // The same city with another type is sent again.
  EXPECT_TRUE(ops.CityChange("石家庄", 1));  // another type is another feed
  ops.ForgetWatchedCity();
  // After ForgetWatchedCity, the same city and type goes out once more, making 3 calls.
  EXPECT_TRUE(ops.CityChange("石家庄", 1));
  EXPECT_EQ(channel.calls.size(), 3u);

  EXPECT_TRUE(ops.CityChange("无此城", 0));
  // An unknown city is still sent, with CityID 0 from the empty code.
  EXPECT_EQ(channel.calls.back().Int("CityID"), 0);
}

TEST_F(Operations, CityChangeThatCouldNotBeSentIsSentAgainLater) {
  channel.connected = false;
  EXPECT_FALSE(ops.CityChange("北京", 0));
  channel.connected = true;
  // The failed send was not remembered as watched, so the same city goes out on the retry.
  EXPECT_TRUE(ops.CityChange("北京", 0));
  EXPECT_EQ(channel.calls.size(), 1u);
}

TEST_F(Operations, EveryLoginWatchesACityEvenOneBelievedWatched) {
  struct Case {
    const char* what;
    std::function<void(ServiceOperations&)> before_login;
    std::string city;
    int32_t type;
  };
  const std::vector<Case> cases = {
      // The client was stopped ("注销"): the next login, perhaps of another account, starts from
      // its profile's city, even the one the stopped session watched.
      {"after a stop", [](ServiceOperations& o) { o.ForgetChosenCity(), o.ForgetWatchedCity(); }, "北京", 0},
      // A connection lost: the city and type the user chose, also while it was down.
      {"after an outage", [](ServiceOperations& o) { o.ForgetWatchedCity(); }, "石家庄", 2},
      // A call sent before the login that the service did not take: still sent again.
      {"watched before the login", [](ServiceOperations&) {}, "石家庄", 2},
  };
  // Each case gets its own channel and operations, which watch 北京 type 0 and then 石家庄 type 2
  // before the case's step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingChannel fresh;
    ServiceOperations o{fresh, Code, clock};
    ASSERT_TRUE(o.CityChange("北京", 0));
    ASSERT_TRUE(o.CityChange("石家庄", 2));
    c.before_login(o);
    const size_t sent = fresh.calls.size();
    // One CityChange is sent even when the city is believed watched. The profile city 北京 passed
    // here is what gets sent after ForgetChosenCity.
    EXPECT_TRUE(o.WatchAfterLogin("北京"));
    ASSERT_EQ(fresh.calls.size(), sent + 1);
    EXPECT_EQ(fresh.calls.back().Text("City"), c.city);
    EXPECT_EQ(fresh.calls.back().Int("Type"), c.type);
  }
}

TEST_F(Operations, ATypeChosenWhileDisconnectedKeepsTheChosenCity) {
  ASSERT_TRUE(ops.CityChange("石家庄", 0));
  ops.ForgetWatchedCity();  // the connection broke
  channel.connected = false;
  EXPECT_EQ(ops.WatchedCity(), "石家庄");
  // The send fails while disconnected, yet the new type is kept with the chosen city.
  EXPECT_FALSE(ops.CityChange(ops.WatchedCity(), 1));
  EXPECT_EQ(ops.WatchedCity(), "石家庄");
  EXPECT_EQ(ops.WatchedType(), 1);
  channel.connected = true;
  // After login the kept choice, 石家庄 with type 1, is sent.
  ASSERT_TRUE(ops.WatchAfterLogin("北京"));
  EXPECT_EQ(channel.calls.back().Text("City"), "石家庄");
  EXPECT_EQ(channel.calls.back().Int("Type"), 1);
  // No city is no choice.
  EXPECT_FALSE(ops.CityChange("", 2));
  // An empty city returns false and leaves both the chosen city and type as they were.
  EXPECT_EQ(ops.WatchedCity(), "石家庄");
  EXPECT_EQ(ops.WatchedType(), 1);
}

TEST_F(Operations, SearchSendsCityCodesAndRemembersTheSearch) {
  ASSERT_TRUE(ops.GetMyMsg());
  // GetMyMsg turns on my-messages mode, and the next search turns it off.
  EXPECT_TRUE(ops.MyMessagesMode());
  ASSERT_TRUE(ops.SearchMsg("北京,石家庄", "钢材|煤炭", "9.6米", 1));
  const auto& call = channel.calls.back();
  EXPECT_EQ(call.sign, 6);
  // Each city name is replaced by its code, and the codes are joined with commas.
  EXPECT_EQ(call.Text("FromCity"), "010,0311");
  EXPECT_EQ(call.Text("KeyWord1"), "钢材|煤炭");
  EXPECT_EQ(call.Text("KeyWord2"), "9.6米");
  EXPECT_EQ(call.Int("MsgType"), 1);
  EXPECT_FALSE(ops.MyMessagesMode());
  EXPECT_EQ(ops.LastSearchCities(), "北京,石家庄");
  EXPECT_EQ(ops.LastSearchKeyWord2(), "9.6米");

  // SuperSearch sends sign 23 and has no second keyword, so the remembered KeyWord2 becomes empty.
  ASSERT_TRUE(ops.SuperSearch("天津", "钢", 2));
  EXPECT_EQ(channel.calls.back().sign, 23);
  EXPECT_EQ(channel.calls.back().Text("FromCity"), "022");
  EXPECT_EQ(ops.LastSearchKeyWord1(), "钢");
  EXPECT_EQ(ops.LastSearchKeyWord2(), "");
  EXPECT_EQ(ops.LastSearchType(), 2);
  // An unknown city keeps its place as an empty code between the commas.
  EXPECT_EQ(ops.CityCodes("北京,无此城,天津"), "010,,022");
}

TEST_F(Operations, PublishRefusesEmptyTextsAndPacesSends) {
  // A missing phone or sending city is refused before any call is made.
  EXPECT_FALSE(ops.LogisticInfoSend(1, "北京", "石家庄", "钢材20吨", ""));
  EXPECT_FALSE(ops.LogisticInfoSend(1, "", "石家庄", "钢材20吨", "138"));
  EXPECT_TRUE(channel.calls.empty());
  EXPECT_TRUE(ops.CanPublishNow());
  EXPECT_EQ(ops.GetPublishWait(), 0);

  ASSERT_TRUE(ops.LogisticInfoSend(1, "北京", "石家庄", "钢材20吨", "138"));
  const auto& call = channel.calls.back();
  EXPECT_EQ(call.sign, 7);
  EXPECT_EQ(call.Names(),
            (std::vector<std::string>{"Type", "CityID", "SendToCity", "StartCity", "Msg", "Tel"}));
  // 北京's code "010" goes out as the integer 10.
  EXPECT_EQ(call.Int("CityID"), 10);
  EXPECT_EQ(call.Text("Msg"), "钢材20吨");

  clock.Advance(std::chrono::milliseconds(10000));
  EXPECT_FALSE(ops.CanPublishNow());
  EXPECT_FALSE(ops.LogisticInfoSend(1, "北京", "石家庄", "又一条", "138"));
  // With the default 30-second interval, 10 s after the publish leaves 20 s to wait.
  EXPECT_EQ(ops.GetPublishWait(), 20);
  // Re-publishing is not paced and does not move the last publish time.
  EXPECT_TRUE(ops.LogisticInfoReSend(1, "北京", "石家庄", "又一条", "138"));
  // Re-publishing uses sign 8.
  EXPECT_EQ(channel.calls.back().sign, 8);
  clock.Advance(std::chrono::milliseconds(20000));
  // 30 s after the publish the wait is over, which shows the re-send did not restart it.
  EXPECT_TRUE(ops.CanPublishNow());
  EXPECT_EQ(ops.GetPublishWait(), 0);

  ops.SetPublishInterval(60);
  EXPECT_EQ(ops.GetPublishInterval(), 60);
  // The new 60-second interval is measured from the publish 30 s ago, so publishing is blocked
  // again.
  EXPECT_FALSE(ops.CanPublishNow());
}

TEST_F(Operations, FailedPublishLeavesPacingAlone) {
  channel.connected = false;
  EXPECT_FALSE(ops.LogisticInfoSend(1, "北京", "石家庄", "钢材", "138"));
  // A publish the channel refused does not start the wait.
  EXPECT_TRUE(ops.CanPublishNow());
}

TEST_F(Operations, MemberNumberPrefixesPublishedTexts) {
  ops.SetProfileValues(1, "A12");
  ASSERT_TRUE(ops.LogisticInfoSend(2, "北京", "天津", "9.6米高栏找货", "139"));
  // With a member number set, both send and re-send put a fixed prefix carrying the number, then a
  // space, before the text.
  EXPECT_EQ(channel.calls.back().Text("Msg"), "闻洛:A12 9.6米高栏找货");
  ASSERT_TRUE(ops.LogisticInfoReSend(2, "北京", "天津", "9.6米高栏找货", "139"));
  EXPECT_EQ(channel.calls.back().Text("Msg"), "闻洛:A12 9.6米高栏找货");
}

}  // namespace
}  // namespace service

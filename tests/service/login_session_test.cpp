// The login session on its own: what it sends and when, and what it tells the windows. Messages
// are fed as the dispatch thread feeds them; the link records what the session asks of the client.
#include "service/login_session.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "sotp/message.h"
#include "sotp/vocabulary.h"

namespace service {
namespace {

class RecordingLink : public LoginLink {
 public:
  void Connect() override { ++connects; }
  bool SendLogin(const Credentials& credentials) override {
    logins.push_back(credentials);
    return true;
  }
  void Stop() override {
    ++stops;
    if (session) session->Stopped();  // as the client's Halt reports back
  }
  LoginSession* session = nullptr;
  int connects = 0;
  int stops = 0;
  std::vector<Credentials> logins;
};

sotp::CPPSotp2 Parsed(const std::string& wire) {
  sotp::CPPSotp2 message;
  EXPECT_TRUE(message.Parse(wire)) << wire;
  return message;
}

sotp::CPPSotp2 OpenReply() {
  return Parsed(sotp::ComposeSessionResponse(sotp::kItemOpen, 0, 1, "S1"));
}

sotp::CPPSotp2 LoginReply(int32_t result, std::vector<sotp::zavParameter> params = {}) {
  sotp::zavParameterMap map;
  for (auto& p : params) map.Insert(std::move(p));
  return Parsed(sotp::ComposeCallResponse(result, 1, 1, map));
}

sotp::CPPSotp2 Pushed(int32_t sign, std::vector<sotp::zavParameter> params = {}) {
  sotp::zavParameterMap map;
  for (auto& p : params) map.Insert(std::move(p));
  return Parsed(sotp::ComposePush(sign, map));
}

class LoginSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { link_.session = &session_; }

  RecordingLink link_;
  LoginSession session_{link_};
  std::vector<SessionEvent> events_;
  SessionSubscription subscription_ =
      session_.Subscribe([this](const SessionEvent& event) { events_.push_back(event); });
};

TEST_F(LoginSessionTest, LogsInWhenTheSessionOpensAndAgainAfterEveryReconnection) {
  session_.Start({"demo", "pw", "machine-1"});
  EXPECT_EQ(link_.connects, 1);
  EXPECT_TRUE(link_.logins.empty());

  EXPECT_TRUE(session_.Receive(OpenReply()));  // answered: the handlers do not see it
  ASSERT_EQ(link_.logins.size(), 1u);
  EXPECT_EQ(link_.logins[0].account, "demo");
  EXPECT_EQ(link_.logins[0].password, "pw");
  EXPECT_EQ(link_.logins[0].machine, "machine-1");

  // A second start while that login is under way sends nothing more; its credentials are the
  // ones of the re-logins.
  session_.Start({"demo", "pw2", "machine-1"});
  EXPECT_EQ(link_.logins.size(), 1u);
  EXPECT_FALSE(session_.Receive(LoginReply(0)));
  EXPECT_TRUE(session_.LoggedIn());

  session_.ConnectionLost();
  EXPECT_FALSE(session_.LoggedIn());
  EXPECT_TRUE(session_.Receive(OpenReply()));
  ASSERT_EQ(link_.logins.size(), 2u);
  EXPECT_EQ(link_.logins[1].password, "pw2");
  EXPECT_EQ(link_.stops, 0);

  // Once the client is stopped the credentials are gone: an open reply is not answered.
  session_.Stopped();
  EXPECT_FALSE(session_.Receive(OpenReply()));
  EXPECT_EQ(link_.logins.size(), 2u);
}

TEST_F(LoginSessionTest, AStartOnAnOpenSessionLogsInAtOnce) {
  EXPECT_FALSE(session_.Receive(OpenReply()));  // no login started: the handlers see it
  session_.Start({"demo", "demo", "m"});
  EXPECT_EQ(link_.connects, 0);
  ASSERT_EQ(link_.logins.size(), 1u);
  session_.Start({"demo", "demo", "m"});
  EXPECT_EQ(link_.logins.size(), 1u);
}

TEST_F(LoginSessionTest, LoginRepliesSucceedOrAreRefusedWithTheirTexts) {
  struct Case {
    sotp::CPPSotp2 reply;
    bool success;
    std::string text;
    std::string caption;
    bool may_retry;
  };
  const Case cases[] = {
      {LoginReply(0), true, "", "", false},
      {Parsed("CALL SOTP/2.0\nCid: 1\nSign: 1\n"), true, "", "", false},  // no result code
      {LoginReply(10), false, "此帐号已登录！", "提示", true},
      {LoginReply(11), false, "用户名或密码错误！", "提示", true},
      {LoginReply(12), false, "您登录的用户已被锁定！", "提示", true},
      {LoginReply(-1, {sotp::zavParameter::Text("Message", "帐号已过期")}), false, "帐号已过期", "错误",
       false},
      {LoginReply(-1), false, "服务器错误！", "错误", false},
      {LoginReply(7, {sotp::zavParameter::Text("Message", "不显示")}), false, "", "提示", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.ResultCode());
    events_.clear();
    link_.stops = 0;
    session_.Start({"demo", "demo", "m"});
    session_.Receive(OpenReply());
    EXPECT_EQ(IsSuccessfulLogin(c.reply), c.success);
    EXPECT_FALSE(session_.Receive(c.reply));  // the handlers see login replies too
    EXPECT_EQ(session_.LoggedIn(), c.success);
    ASSERT_EQ(events_.size(), 1u);
    if (c.success) {
      EXPECT_TRUE(std::holds_alternative<LoggedIn>(events_[0]));
      EXPECT_EQ(link_.stops, 0);
      session_.Stopped();
      continue;
    }
    const auto* refused = std::get_if<LoginRefused>(&events_[0]);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->code, c.reply.ResultCode());
    EXPECT_EQ(refused->text, c.text);
    EXPECT_EQ(refused->caption, c.caption);
    EXPECT_EQ(MayRetryAfter(refused->code), c.may_retry);
    EXPECT_EQ(link_.stops, 1);  // no re-login with refused credentials
    EXPECT_FALSE(session_.Receive(OpenReply()));
  }
}

TEST_F(LoginSessionTest, PushedOrdersAndNoticesBecomeEventsInArrivalOrder) {
  session_.Receive(Pushed(sotp::kSignServiceNotice, {sotp::zavParameter::Text("Title", "维护通知"),
                                                     sotp::zavParameter::Text("Content", "今晚停机")}));
  session_.Receive(Pushed(sotp::kSignServiceNotice, {sotp::zavParameter::Text("Title", "恢复通知"),
                                                     sotp::zavParameter::Text("Content", "已恢复")}));
  session_.Receive(Pushed(sotp::kSignLiveCityNotice));  // not the session's
  session_.Receive(Pushed(sotp::kSignOfflineOrder, {sotp::zavParameter::Text("Reason", "系统维护")}));
  session_.Receive(Pushed(sotp::kSignKicked));
  ASSERT_EQ(events_.size(), 4u);
  const auto* first = std::get_if<ServiceNotice>(&events_[0]);
  const auto* second = std::get_if<ServiceNotice>(&events_[1]);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->title, "维护通知");
  EXPECT_EQ(first->content, "今晚停机");
  EXPECT_EQ(second->title, "恢复通知");
  EXPECT_EQ(second->content, "已恢复");
  const auto* order = std::get_if<OfflineOrder>(&events_[2]);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->reason, "系统维护");
  EXPECT_TRUE(std::holds_alternative<LoggedInElsewhere>(events_[3]));
  EXPECT_EQ(link_.stops, 0);  // the window that tells the user stops the client
}

TEST_F(LoginSessionTest, AResetSubscriptionHearsNothingMore) {
  int other = 0;
  SessionSubscription second = session_.Subscribe([&](const SessionEvent&) { ++other; });
  session_.Receive(Pushed(sotp::kSignKicked));
  subscription_.Reset();
  session_.Receive(Pushed(sotp::kSignKicked));
  EXPECT_EQ(events_.size(), 1u);
  EXPECT_EQ(other, 2);
  SessionSubscription moved = std::move(second);  // the moved-to one keeps listening
  session_.Receive(Pushed(sotp::kSignKicked));
  EXPECT_EQ(other, 3);
}

// The windows hear of a lost connection once per loss, and that the session is back just before the
// re-login's LoggedIn; a loss with no login wanted, or after a stop, says nothing.
TEST_F(LoginSessionTest, ALostConnectionAndTheSessionBackAreToldOncePerLoss) {
  session_.ConnectionLost();  // no login started: nothing reconnects for it
  EXPECT_TRUE(events_.empty());

  session_.Start({"demo", "demo", "m"});
  session_.Receive(OpenReply());
  session_.Receive(LoginReply(0));
  session_.ConnectionLost();
  session_.ConnectionLost();  // a failed reconnection is the same loss
  session_.Receive(OpenReply());
  session_.Receive(LoginReply(0));
  ASSERT_EQ(events_.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<LoggedIn>(events_[0]));
  EXPECT_TRUE(std::holds_alternative<ConnectionLost>(events_[1]));
  EXPECT_TRUE(std::holds_alternative<Reconnected>(events_[2]));
  EXPECT_TRUE(std::holds_alternative<LoggedIn>(events_[3]));

  session_.ConnectionLost();
  session_.Stopped();  // logged out while down: the next login is a first one
  events_.clear();
  session_.Start({"demo", "demo", "m"});
  session_.Receive(OpenReply());
  session_.Receive(LoginReply(0));
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<LoggedIn>(events_[0]));
}

// A listener's call whose send fails reports the lost connection from inside the delivery: the
// event follows the delivery instead of deadlocking on it.
TEST_F(LoginSessionTest, AnEventRaisedInsideADeliveryFollowsIt) {
  SessionSubscription breaking = session_.Subscribe([this](const SessionEvent& event) {
    if (std::holds_alternative<LoggedIn>(event)) session_.ConnectionLost();
  });
  session_.Start({"demo", "demo", "m"});
  session_.Receive(OpenReply());
  session_.Receive(LoginReply(0));
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<LoggedIn>(events_[0]));
  EXPECT_TRUE(std::holds_alternative<ConnectionLost>(events_[1]));
}

}  // namespace
}  // namespace service

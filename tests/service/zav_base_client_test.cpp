/*
 * These tests drive a ZavBaseClient that has no connection. OfflineClient hands it raw wire
 * messages through ProcessMessage and builds its options with a fixed transport key, an injected
 * ManualClock and no probe at start. The tests check that a successful login response fills the
 * profile and refused ones leave it alone, that profile texts are kept as received, that calls are
 * refused while disconnected, and that the resend thread wakes on the manual clock.
 */
#include "service/zav_base_client.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "sotp/message.h"
#include "support/manual_clock.h"
#include "support/wait.h"

namespace service {
namespace {

// A client that reaches no server, fed with received messages by hand.
class OfflineClient : public ZavBaseClient {
 public:
  // The options are built before the base constructor runs, so the clock is in place from the
  // start.
  explicit OfflineClient(platform::Clock* clock) : ZavBaseClient(Options(clock)) {}
  // ProcessMessage takes the plain wire text, so no framing or cipher is involved here.
  void Receive(const std::string& wire) { ProcessMessage(wire); }

 private:
  static sotp::SessionOptions Options(platform::Clock* clock) {
    sotp::SessionOptions options;
    options.transport_key = "0123456789abcdef";
    options.clock = clock;
    // With probing off, the client does not try to reach a server when it starts.
    options.probe_at_start = false;
    return options;
  }
};

// Composes a call response with Cid 1 and Sign 1; the client reads that Sign as a login reply.
std::string LoginResponse(int result, std::initializer_list<sotp::zavParameter> params) {
  sotp::zavParameterMap map;
  for (const auto& p : params) map.Insert(p);
  return sotp::ComposeCallResponse(result, 1, 1, map);
}

TEST(ZavBaseClient, SuccessfulLoginStoresTheProfileAndRefusedOnesLeaveIt) {
  testsupport::ManualClock clock;
  OfflineClient client(&clock);
  // Before any login the publish interval is 30; the SendInterval of 45 replaces it below.
  EXPECT_EQ(client.GetPublishInterval(), 30);
  client.Receive(
      LoginResponse(0, {sotp::zavParameter::Text("Account", "张三"), sotp::zavParameter::Int("UserID", 1001),
                        sotp::zavParameter::Text("Gender", "2"), sotp::zavParameter::Int("SendInterval", 45),
                        sotp::zavParameter::Text("Number", "A12")}));
  EXPECT_EQ(client.Account(), "张三");
  EXPECT_EQ(client.UserID(), 1001);
  // Gender "2" is stored as the text "女".
  EXPECT_EQ(client.Profile().gender, "女");
  EXPECT_EQ(client.GetPublishInterval(), 45);
  EXPECT_EQ(client.Operations().GetLoginValues().number, "A12");

  client.Receive(LoginResponse(
      -1, {sotp::zavParameter::Text("Account", "other"), sotp::zavParameter::Text("Message", "密码错误")}));
  // A result of -1 and a result of 11 are both nonzero, so neither one overwrites the account or
  // the user ID.
  client.Receive(LoginResponse(11, {sotp::zavParameter::Text("Account", "other")}));
  EXPECT_EQ(client.Account(), "张三");
  EXPECT_EQ(client.UserID(), 1001);
}

// Text fields keep the text that came, whatever type the service announced for it.
TEST(ZavBaseClient, ProfileTextsAreStoredAsReceivedWhateverTheirAnnouncedType) {
  testsupport::ManualClock clock;
  OfflineClient client(&clock);
  auto param = [](const std::string& name, const std::string& type, const std::string& text) {
    return "Pv: " + name + ";pt=" + type + ";pl=" + std::to_string(text.size()) + "\n" + text + "\n";
  };
  // The message is written by hand so that each pt can disagree with its text; result 0 and Sign 1
  // make it a login reply.
  client.Receive("CALL SOTP/2.0 0\nCid: 1\nSign: 1\n" + param("UserID", "int", "1001") +
                 param("Phone1", "int", "057188886666") + param("Mobile", "float", "13800001111") +
                 param("Gender", "boolean", "1") + param("Company", "object", "Shunda") +
                 param("Number", "bigint", "007"));
  const AccountProfile profile = client.Profile();
  EXPECT_EQ(profile.user_id, 1001);
  EXPECT_EQ(profile.phone1, "057188886666");
  EXPECT_EQ(profile.mobile, "13800001111");
  // Gender "1" becomes "男", even though it was announced as boolean.
  EXPECT_EQ(profile.gender, "男");
  EXPECT_EQ(profile.company, "Shunda");
  EXPECT_EQ(profile.number, "007");
}

TEST(ZavBaseClient, CallsWhileDisconnectedAreRefused) {
  testsupport::ManualClock clock;
  OfflineClient client(&clock);
  // With no session, calls return false and nothing is sent.
  EXPECT_FALSE(client.CityChange("北京", 0));
  EXPECT_FALSE(client.LogisticInfoSend(1, "北京", "天津", "钢材", "138"));
  EXPECT_TRUE(client.CanPublishNow());
  // Returns true because there is nothing to send.
  EXPECT_TRUE(client.GetHistoryMsg(0));  // nothing to send
}

TEST(ZavBaseClient, ResendThreadPassesEveryMinuteAndCountsUnsentTasks) {
  testsupport::ManualClock clock;
  OfflineClient client(&clock);
  // The first resend pass happens without the clock moving.
  ASSERT_TRUE(testsupport::WaitFor([&] { return client.ResendPasses() >= 1; }));
  ResendTask task;
  task.key = 1;
  task.text = "钢材";
  task.telephone = "138";
  task.start_city = "天津";
  task.destination_city = "北京";
  task.interval_minutes = 1;
  task.remaining = 2;
  // The last send is set to now, so the task is not due until a full interval has passed.
  task.last_send = clock.TickMs();
  client.AddResendTask(task);
  // The clock is advanced only once the thread is sleeping on it, so the advance wakes a waiting
  // thread instead of passing before it waits.
  ASSERT_TRUE(testsupport::WaitFor([&] { return clock.Sleepers() > 0; }));
  // One minute matches interval_minutes of 1, so the second pass finds the task due.
  clock.Advance(std::chrono::minutes(1));
  ASSERT_TRUE(testsupport::WaitFor([&] { return client.ResendPasses() >= 2; }));
  std::vector<ResendTask> tasks;
  client.GetResendTasks(tasks);
  ASSERT_EQ(tasks.size(), 1u);
  // The count drops from 2 to 1 even though nothing went out.
  EXPECT_EQ(tasks[0].remaining, 1);  // not connected: the send still counts
}

}  // namespace
}  // namespace service

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "sotp/session_client.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "test_peer.h"

namespace sotp {
namespace {

using namespace std::chrono_literals;
using testing::ClosedPort;
using testing::TestPeer;
using testsupport::ManualClock;
using testsupport::WaitFor;

using testing::kKey;

// Time stands still for a client unless its test moves the clock: no keep-alive request or
// retransmission comes in between what a test sends and checks.
platform::Clock* FrozenClock() {
  static ManualClock frozen;
  return &frozen;
}

SessionOptions LocalOptions(int port, platform::Clock* clock = FrozenClock()) {
  SessionOptions o;
  o.servers = {"127.0.0.1"};
  o.fallback_server = "127.0.0.1";
  o.excluded_prefix = "198.51.100.";
  o.port = port;
  o.echo_port = ClosedPort();
  o.transport_key = kKey;
  o.clock = clock;
  o.probe_at_start = false;
  o.task_spacing = 0ms;
  return o;
}

struct Seen {
  int32_t item, sign, result, call_id;
  bool has_result;
  std::string text;
};

class Recorder : public ZavClientHandler {
 public:
  explicit Recorder(std::string name = "") : name_(std::move(name)) {}
  void ResponseArrived(const CPPSotp2& m) override {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(
        {m.ItemKind(), m.SignOf(), m.ResultCode(), m.CallIdOf(), m.CarriesResult(), m.ReadText("T")});
    if (order_) order_->push_back(name_);
  }
  void CallTimedOut(int32_t call_id, int32_t sign, bool resent) override {
    std::lock_guard<std::mutex> lock(mutex_);
    timed_out_.push_back({call_id, sign, resent});
  }
  std::vector<Seen> seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  size_t count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.size();
  }
  struct TimedOut {
    int32_t call_id, sign;
    bool resent;
  };
  std::vector<TimedOut> timed_out() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timed_out_;
  }
  std::vector<std::string>* order_ = nullptr;  // shared, only touched on the dispatch thread

 private:
  std::string name_;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
  std::vector<TimedOut> timed_out_;
};

class TestClient : public ZavSessionClient {
 public:
  explicit TestClient(SessionOptions o) : ZavSessionClient(std::move(o)) { SetAppName("Rozozedar"); }
  ~TestClient() override { Shutdown(); }

  // While on, every open reply is answered with a login call, as the layer above does.
  std::atomic<bool> answer_opens{false};
  std::atomic<int> answered{0};
  std::atomic<int> lost{0};
  std::atomic<int> halted{0};
  std::atomic<size_t> peak_at_loss{0};
  std::thread::id answering_thread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answering_thread_;
  }

 protected:
  bool OnMessage(const CPPSotp2& m) override {
    if (!answer_opens || !m.CarriesResult() || !m.IsOpenItem()) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      answering_thread_ = std::this_thread::get_id();
    }
    ++answered;
    return Call(1, "AccRegister",
                {zavParameter::Text("Account", "acc"), zavParameter::Text("Password", "pw")});
  }
  void OnConnectionLost() override {
    peak_at_loss = ReceivedPeak().messages;  // before a new connection starts a new count
    ++lost;
  }
  void OnHalted() override { ++halted; }

 private:
  mutable std::mutex mutex_;
  std::thread::id answering_thread_;
};

// Answers every open request with session "S<n>" and every call with result 0.
TestPeer::Script ServiceScript(std::atomic<int>* opens = nullptr, bool answer_calls = true) {
  return [opens, answer_calls](const CPPSotp2& request) -> std::vector<std::string> {
    CPPSotp2 r = request;
    if (request.IsOpenItem()) {
      const int n = opens ? ++*opens : 1;
      return {r.ComposeSessionReply(0, "S" + std::to_string(n))};
    }
    if (request.IsCallItem() && answer_calls) {
      r.PushParam(zavParameter::Text("T", request.OperationNameOf()));
      return {r.ComposeCallReply(0)};
    }
    return {};
  };
}

void Connect(TestClient& client, TestPeer& peer, const std::string& sid = "S1") {
  client.BeginConnecting();
  ASSERT_TRUE(WaitFor([&] { return client.SessionId() == sid; })) << client.SessionId();
  (void)peer;
}

TEST(SessionTest, OpenRequestCallIdsAndResponses) {
  TestPeer peer(kKey);
  peer.SetScript(ServiceScript());
  // Declared first: it outlives the client, whose threads may still call it.
  Recorder recorder;
  TestClient client(LocalOptions(peer.Port()));
  client.RegisterHandler(&recorder);
  Connect(client, peer);
  EXPECT_EQ(client.ClientStateOf(), kClientStarted);
  EXPECT_EQ(peer.Received().at(0), "OPEN SOTP/2.0\nCid: 1\nApp: Rozozedar\n");
  EXPECT_EQ(client.LastSessionId(), "S1");
  ASSERT_TRUE(WaitFor([&] { return recorder.count() == 1; }));
  EXPECT_EQ(recorder.seen()[0].item, kItemOpen);  // nothing above answers it: the handlers see it

  // The first call after the open request has call id 1 as well, then 2, 3.
  int32_t id = 0;
  ASSERT_TRUE(
      client.Call(3, "CityChange", {zavParameter::Int("Type", 1), zavParameter::Text("City", "杭州")}, &id));
  EXPECT_EQ(id, 1);
  ASSERT_TRUE(client.Call(4, "GetHistoryMsg", {zavParameter::Int("Page", 2)}, &id));
  EXPECT_EQ(id, 2);
  client.PushParam(zavParameter::Int("Page", 1));
  ASSERT_TRUE(client.SendCall(5, "SearchPageMsg", &id));
  EXPECT_EQ(id, 3);
  EXPECT_EQ(client.PendingParamCount(), 0u);
  EXPECT_EQ(client.PendingCallCount(), 0u);  // retry limit 0: nothing is kept

  ASSERT_TRUE(WaitFor([&] { return recorder.count() == 4; }));
  const auto received = peer.Received();
  EXPECT_EQ(received[1].substr(0, received[1].find("Pv: ")),
            "CALL SOTP/2.0\nSid: S1\nCid: 1\nSign: 3\nApi: CityChange\n");
  EXPECT_EQ(received[2],
            "CALL SOTP/2.0\nSid: S1\nCid: 2\nSign: 4\nApi: GetHistoryMsg\nPv: Page;pt=int;pl=1\n2\n");
  const auto seen = recorder.seen();
  EXPECT_EQ(seen[1].sign, 3);
  EXPECT_EQ(seen[1].call_id, 1);
  EXPECT_EQ(seen[3].text, "SearchPageMsg");

  // A message that answers no call of the client reaches the handlers all the same.
  zavParameterMap notice;
  notice.Insert(zavParameter::Text("T", "pushed"));
  ASSERT_TRUE(peer.Send(ComposeCallResponse(0, 999, 10, notice)));
  ASSERT_TRUE(WaitFor([&] { return recorder.count() == 5; }));
  EXPECT_EQ(recorder.seen()[4].sign, 10);
  EXPECT_EQ(recorder.seen()[4].text, "pushed");
  // And one that does not parse is dropped without a notice.
  ASSERT_TRUE(peer.Send("not a message\n"));
  ASSERT_TRUE(peer.Send(ComposeCallResponse(0, 0, 14, zavParameterMap())));
  ASSERT_TRUE(WaitFor([&] { return recorder.count() == 6; }));
  EXPECT_EQ(recorder.seen()[5].sign, 14);
  client.UnregisterHandler(&recorder);
}

TEST(SessionTest, RefusedCallsSendNothingAndDiscardTheirParameters) {
  TestClient idle(LocalOptions(ClosedPort()));
  idle.PushParam(zavParameter::Int("Stale", 1));
  EXPECT_FALSE(idle.SendCall(4, "GetHistoryMsg"));
  EXPECT_EQ(idle.PendingParamCount(), 0u);
  EXPECT_FALSE(idle.Call(4, "GetHistoryMsg", {zavParameter::Int("Page", 1)}));
  EXPECT_EQ(idle.State(), kSocketNone);  // the socket is left alone
  EXPECT_EQ(idle.LastCallId(), 0);

  TestPeer peer(kKey);
  peer.SetScript(ServiceScript());
  TestClient client(LocalOptions(peer.Port()));
  Connect(client, peer);
  client.PushParam(zavParameter::Int("Stale", 1));
  EXPECT_FALSE(client.SendCall(4, ""));
  EXPECT_EQ(client.PendingParamCount(), 0u);
  std::string too_long(2000, 'x');
  EXPECT_FALSE(client.Call(7, "LogisticInfoSend", {zavParameter::Text("Msg", too_long)}));
  // Still connected, and the next call goes out clean.
  EXPECT_EQ(client.State(), kSocketConnected);
  ASSERT_TRUE(client.Call(4, "GetHistoryMsg", {zavParameter::Int("Page", 1)}));
  ASSERT_TRUE(WaitFor([&] { return peer.ReceivedCount() == 2; }));
  EXPECT_EQ(peer.Received()[1].find("Stale"), std::string::npos);
  EXPECT_EQ(peer.Received()[1].find("Pv: Msg"), std::string::npos);
}

TEST(SessionTest, SessionIdRules) {
  TestPeer peer(kKey);
  peer.SetScript(ServiceScript());
  // Declared first: it outlives the client, whose threads may still call it.
  Recorder recorder;
  TestClient client(LocalOptions(peer.Port()));
  client.RegisterHandler(&recorder);
  Connect(client, peer);
  ASSERT_TRUE(WaitFor([&] { return recorder.count() == 1; }));

  struct Case {
    std::string message;
    std::string session_after;
  };
  const std::vector<Case> cases = {
      {"CLOSE SOTP/2.0 0\nCid: 5\nSid: S1\n", ""},
      {"CLOSE SOTP/2.0\nCid: 5\nSid: S1\n", "S1"},  // no result code: nothing changes
      {"ACTIVE SOTP/2.0 -103\nCid: 6\nSid: S1\n", ""},
      {"ACTIVE SOTP/2.0 0\nCid: 6\nSid: S1\n", "S1"},
      {"OPEN SOTP/2.0\nCid: 1\nSid: S9\n", "S1"},
      {"OPEN SOTP/2.0 0\nCid: 1\nSid: \n", ""},  // even an empty one is taken
      {"OPEN SOTP/2.0 0\nCid: 1\nSid: S7\n", "S7"},
  };
  for (const Case& c : cases) {
    // Every message reaches the handlers once (nothing above answers one), so the count orders them.
    const size_t before = recorder.count() + 1;
    ASSERT_TRUE(peer.Send("OPEN SOTP/2.0 0\nCid: 1\nSid: S1\n"));
    ASSERT_TRUE(WaitFor([&] { return recorder.count() == before; }));
    ASSERT_EQ(client.SessionId(), "S1");
    ASSERT_TRUE(peer.Send(c.message));
    ASSERT_TRUE(WaitFor([&] { return recorder.count() == before + 1; })) << c.message;
    // The session id changes before the handlers run and -103 right after them.
    EXPECT_TRUE(WaitFor([&] { return client.SessionId() == c.session_after; })) << c.message;
  }
  // Without a session id calls take the sessionless form.
  ASSERT_TRUE(peer.Send("OPEN SOTP/2.0 0\nCid: 1\nSid: \n"));
  ASSERT_TRUE(WaitFor([&] { return client.SessionId().empty() && client.LastSessionId().empty(); }));
  ASSERT_TRUE(client.Call(22, "GetMyMsg", {}));
  ASSERT_TRUE(WaitFor([&] { return peer.Received().back().find("GetMyMsg") != std::string::npos; }));
  EXPECT_EQ(peer.Received().back().substr(0, 44), "CALL SOTP/2.0\nApp: Rozozedar\nUa: ;pwd=;enc=\n");
}

TEST(SessionTest, KeepAliveFollowsTheClockAndStopsWithoutSession) {
  ManualClock clock;
  TestPeer peer(kKey);
  peer.SetScript(ServiceScript());
  TestClient client(LocalOptions(peer.Port(), &clock));
  Connect(client, peer);
  auto actives = [&] {
    int n = 0;
    for (const auto& m : peer.Received()) n += m.rfind("ACTIVE", 0) == 0;
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return clock.SleepsBegunFor(100ms) >= 1; }));
  clock.Advance(100ms);
  ASSERT_TRUE(WaitFor([&] { return actives() == 1; }));
  EXPECT_EQ(peer.Received().back(), "ACTIVE SOTP/2.0\nCid: 1\nSid: S1\n");
  // Then it waits the whole interval: the next active request comes 30 s + 100 ms later, with
  // the next call id, so none went out in between.
  ASSERT_TRUE(WaitFor([&] { return clock.SleepsBegunFor(30000ms) == 1; }));
  clock.Advance(30000ms);
  ASSERT_TRUE(WaitFor([&] { return clock.SleepsBegunFor(100ms) == 2; }));
  clock.Advance(100ms);
  ASSERT_TRUE(WaitFor([&] { return actives() == 2; }));
  EXPECT_EQ(peer.Received().back(), "ACTIVE SOTP/2.0\nCid: 2\nSid: S1\n");

  // -103: the session is gone; the keep-alive pass sends nothing, the connection stays.
  ASSERT_TRUE(peer.Send("ACTIVE SOTP/2.0 -103\nCid: 2\nSid: S1\n"));
  ASSERT_TRUE(WaitFor([&] { return client.SessionId().empty(); }));
  ASSERT_TRUE(WaitFor([&] { return clock.SleepsBegunFor(30000ms) == 2; }));
  clock.Advance(30000ms);
  ASSERT_TRUE(WaitFor([&] { return clock.SleepsBegunFor(100ms) == 3; }));
  clock.Advance(100ms);
  ASSERT_TRUE(WaitFor([&] { return clock.SleepsBegunFor(100ms) == 4; }));  // looked, and slept again
  ASSERT_TRUE(client.Call(4, "GetHistoryMsg", {}));  // a marker behind anything sent before
  ASSERT_TRUE(WaitFor([&] { return peer.Received().back().find("GetHistoryMsg") != std::string::npos; }));
  EXPECT_EQ(actives(), 2);
  EXPECT_EQ(client.State(), kSocketConnected);
}

TEST(SessionTest, AnOpenReplyAnsweredAboveNeverReachesTheHandlers) {
  TestPeer peer(kKey);
  std::atomic<int> opens{0};
  peer.SetScript(ServiceScript(&opens));
  // Declared first: it outlives the client, whose threads may still call it.
  Recorder recorder;
  TestClient client(LocalOptions(peer.Port()));
  client.RegisterHandler(&recorder);
  Connect(client, peer, "S1");
  ASSERT_TRUE(WaitFor([&] { return recorder.count() == 1; }));

  client.answer_opens = true;
  peer.CloseCurrent();  // the connection breaks: the client reconnects by itself
  ASSERT_TRUE(WaitFor([&] { return client.answered == 1 && recorder.count() == 2; }));
  EXPECT_EQ(client.SessionId(), "S2");
  EXPECT_GE(client.lost.load(), 1);
  const auto seen = recorder.seen();
  EXPECT_EQ(seen[1].sign, 1);  // the reply to the login, not the open reply
  EXPECT_EQ(seen[1].item, kItemCall);
  EXPECT_NE(client.answering_thread(), std::this_thread::get_id());  // the dispatch thread
  CPPSotp2 login;
  ASSERT_TRUE(login.Parse(peer.Received().back()));
  EXPECT_EQ(login.OperationNameOf(), "AccRegister");
  EXPECT_EQ(login.SessionIdOf(), "S2");

  client.Halt();
  EXPECT_EQ(client.ClientStateOf(), kClientStopped);
  EXPECT_TRUE(client.SessionId().empty());
  EXPECT_EQ(client.halted.load(), 1);
  EXPECT_EQ(client.State(), kSocketNone);
  // Connecting again after a logout starts a new connection.
  client.answer_opens = false;
  client.BeginConnecting();
  ASSERT_TRUE(WaitFor([&] { return client.SessionId() == "S3"; }));
  ASSERT_TRUE(WaitFor([&] { return recorder.count() == 3; }));
  EXPECT_EQ(recorder.seen()[2].item, kItemOpen);
}

// Automatic login and a click on the login button together: the second connection task is asked
// for while the first one runs. The connection the first one makes stays, with its session.
TEST(SessionTest, ATaskAskedForWhileOneRunsLeavesTheNewConnectionAlone) {
  ManualClock clock;
  TestPeer peer(kKey);
  std::atomic<int> opens{0};
  peer.SetScript(ServiceScript(&opens));
  SessionOptions o = LocalOptions(peer.Port(), &clock);
  o.task_spacing = 1000ms;
  TestClient client(o);
  Connect(client, peer, "S1");
  peer.CloseCurrent();  // the task that reconnects waits out the spacing first
  ASSERT_TRUE(WaitFor([&] { return clock.SleepsBegunFor(1000ms) == 1; }));
  client.BeginConnecting();
  clock.Advance(1000ms);
  // Either the task is done, or it waits to connect once more; let it if it does.
  ASSERT_TRUE(WaitFor([&] {
    return client.SessionId() == "S2" &&
           (!client.Upkeep().TaskRunning() || clock.SleepsBegunFor(1000ms) == 2);
  }));
  clock.Advance(1000ms);
  ASSERT_TRUE(WaitFor([&] { return !client.Upkeep().TaskRunning(); }));
  // Two connections were made, the first one and the one after the loss; the second one stayed,
  // and its session is the one the client holds.
  EXPECT_EQ(client.Upkeep().AttemptLog().size(), 2u);
  EXPECT_EQ(client.State(), kSocketConnected);
  EXPECT_EQ(client.SessionId(), "S2");
  EXPECT_EQ(opens.load(), 2);
}

TEST(SessionTest, HandlersInOrderAndAThrowingOneDropsTheMessage) {
  TestPeer peer(kKey);
  peer.SetScript(ServiceScript());
  std::vector<std::string> order;
  Recorder a("A"), b("B");
  struct Thrower : ZavClientHandler {
    std::atomic<int> calls{0};
    void ResponseArrived(const CPPSotp2& m) override {
      ++calls;
      if (m.SignOf() == 66) throw std::runtime_error("handler fault");
    }
  } thrower;
  TestClient client(LocalOptions(peer.Port()));
  a.order_ = &order;
  b.order_ = &order;
  client.RegisterHandler(&a);
  client.RegisterHandler(&b);
  client.RegisterHandler(&a);  // twice: called twice
  Connect(client, peer);
  ASSERT_TRUE(WaitFor([&] { return b.count() == 1; }));
  client.UnregisterHandler(&a);  // the first occurrence goes
  ASSERT_TRUE(client.Call(4, "GetHistoryMsg", {}));
  ASSERT_TRUE(WaitFor([&] { return b.count() == 2; }));
  client.UnregisterHandler(&a);
  client.UnregisterHandler(&b);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "A", "B", "A"}));

  client.RegisterHandler(&thrower);
  ASSERT_TRUE(peer.Send(ComposePush(66, zavParameterMap())));
  ASSERT_TRUE(peer.Send(ComposePush(67, zavParameterMap())));
  ASSERT_TRUE(WaitFor([&] { return thrower.calls == 2; }));
  client.UnregisterHandler(&thrower);
  EXPECT_EQ(thrower.calls, 2);  // the failing message was not processed again
}

// A service that pushes faster than the client handles its messages: the receive queue stays
// within its bound, the connection is dropped, and the client connects again with a new session.
TEST(SessionTest, AFloodingServiceIsDisconnectedAndTheClientReconnects) {
  TestPeer peer(kKey);
  std::atomic<int> opens{0};
  peer.SetScript(ServiceScript(&opens));
  // Holds the dispatch thread on the first pushed notice until the flood has been dealt with.
  struct Gate : ZavClientHandler {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<bool> entered{false};
    void ResponseArrived(const CPPSotp2& m) override {
      if (m.SignOf() != 10) return;
      entered = true;
      std::unique_lock<std::mutex> lock(mutex);
      opened.wait(lock, [&] { return open; });
    }
    void Open() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
      }
      opened.notify_all();
    }
  } gate;
  Recorder recorder;
  SessionOptions o = LocalOptions(peer.Port());
  o.receive_queue = ReceiveQueueLimits{20, 1u << 20};
  TestClient client(o);
  client.RegisterHandler(&gate);
  client.RegisterHandler(&recorder);
  Connect(client, peer);

  zavParameterMap notice;
  notice.Insert(zavParameter::Text("Message", std::string(200, 'x')));
  const std::string push = ComposePush(10, notice);
  ASSERT_TRUE(peer.Send(push));
  ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
  for (size_t queued = 1; queued <= 20; ++queued) {  // up to the bound, one at a time
    ASSERT_TRUE(peer.Send(push));
    ASSERT_TRUE(WaitFor([&] { return client.ReceivedCount() == queued; }));
  }
  EXPECT_EQ(client.lost, 0);
  for (int i = 0; i < 500 && client.lost == 0; ++i) {
    if (!peer.Send(push)) break;
  }
  ASSERT_TRUE(WaitFor([&] { return client.lost >= 1; }));
  EXPECT_EQ(client.peak_at_loss.load(), 20u) << "the queue never held more than its bound";
  gate.Open();
  ASSERT_TRUE(
      WaitFor([&] { return opens.load() >= 2 && client.SessionId() == "S" + std::to_string(opens.load()); }));
  EXPECT_EQ(client.ClientStateOf(), kClientStarted);
  const size_t before = recorder.count();
  ASSERT_TRUE(client.Call(4, "GetHistoryMsg", {}));
  EXPECT_TRUE(
      WaitFor([&] { return recorder.count() > before && recorder.seen().back().text == "GetHistoryMsg"; }));
  client.UnregisterHandler(&recorder);
  client.UnregisterHandler(&gate);
}

TEST(SessionTest, RetransmissionAndTimeOut) {
  ManualClock clock;
  TestPeer peer(kKey);
  std::atomic<int> opens{0};
  peer.SetScript(ServiceScript(&opens, /*answer_calls=*/false));
  // Declared first: it outlives the client, whose threads may still call it.
  Recorder recorder;
  TestClient client(LocalOptions(peer.Port(), &clock));
  client.RegisterHandler(&recorder);
  Connect(client, peer);
  // Call id 1 is taken first: a time-out of id 1 (the open request's id) is not reported.
  ASSERT_TRUE(client.Call(4, "GetHistoryMsg", {}));
  client.SetRetryPolicy(1, 3);

  // The keep-alive thread wakes with the clock too; only the calls are counted here.
  auto calls = [&] {
    std::vector<std::string> out;
    for (const auto& m : peer.Received()) {
      if (m.find("GetUserInfo") != std::string::npos) out.push_back(m);
    }
    return out;
  };
  int32_t id = 0;
  ASSERT_TRUE(client.Call(9, "GetUserInfo", {zavParameter::Int("UserID", 5)}, &id));
  EXPECT_EQ(client.PendingCallCount(), 1u);
  ASSERT_TRUE(WaitFor([&] { return calls().size() == 1; }));
  const int retrans_sleeps = clock.SleepsBegunFor(500ms);
  clock.Advance(3000ms);
  ASSERT_TRUE(WaitFor([&] { return calls().size() == 2; }));
  EXPECT_EQ(calls()[1], calls()[0]);  // the same request again
  ASSERT_TRUE(WaitFor([&] { return clock.SleepsBegunFor(500ms) > retrans_sleeps; }));
  EXPECT_TRUE(recorder.timed_out().empty());  // a retransmission is not reported to handlers

  clock.Advance(3000ms);
  ASSERT_TRUE(WaitFor([&] { return recorder.timed_out().size() == 1; }));
  EXPECT_EQ(recorder.timed_out()[0].call_id, id);
  EXPECT_EQ(recorder.timed_out()[0].sign, 9);
  EXPECT_FALSE(recorder.timed_out()[0].resent);
  // The connection was cut and a new one made; its open response removed the open request's
  // entry, and the timed-out call is gone.
  ASSERT_TRUE(WaitFor([&] { return client.SessionId() == "S2"; }));
  EXPECT_TRUE(WaitFor([&] { return client.PendingCallCount() == 0; }));

  // A response removes its entry.
  peer.SetScript(ServiceScript(&opens, /*answer_calls=*/true));
  ASSERT_TRUE(client.Call(9, "GetUserInfo", {}));
  ASSERT_TRUE(WaitFor([&] { return client.PendingCallCount() == 0; }));
}

TEST(SessionTest, ConcurrentCallsKeepTheirOwnParameters) {
  TestPeer peer(kKey);
  peer.SetScript(ServiceScript());
  TestClient client(LocalOptions(peer.Port()));
  Connect(client, peer);
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        EXPECT_TRUE(
            client.Call(5, "Op" + std::to_string(t),
                        {zavParameter::Int("T", t), zavParameter::Int("I", i), zavParameter::Int("X", t)}));
      }
    });
  }
  for (auto& t : threads) t.join();
  // Only the calls count: the keep-alive thread may add active requests meanwhile.
  auto calls = [&] {
    std::vector<std::string> out;
    for (const auto& m : peer.Received()) {
      if (m.rfind("CALL", 0) == 0) out.push_back(m);
    }
    return out;
  };
  ASSERT_TRUE(WaitFor([&] { return calls().size() == kThreads * kEach; }));
  std::set<int32_t> ids;
  for (const std::string& text : calls()) {
    CPPSotp2 m;
    ASSERT_TRUE(m.Parse(text));
    EXPECT_EQ(m.ReceivedCount(), 3u);
    EXPECT_EQ(m.OperationNameOf(), "Op" + std::to_string(m.ReadInt("T")));
    EXPECT_EQ(m.ReadInt("X"), m.ReadInt("T"));
    ids.insert(m.CallIdOf());
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(SessionTest, ClientsComeAndGo) {
  TestPeer peer(kKey);
  peer.SetScript(ServiceScript());
  for (int i = 0; i < 8; ++i) {
    SessionOptions o = LocalOptions(peer.Port());
    o.probe_at_start = true;
    o.servers = {"127.0.0.1", "127.0.0.2", "localhost"};
    TestClient client(o);
    client.BeginConnecting();
    ASSERT_TRUE(WaitFor([&] { return !client.SessionId().empty(); })) << i;
  }
  {
    // Destroyed while the connection task is still trying servers that refuse.
    TestClient client(LocalOptions(ClosedPort()));
    client.BeginConnecting();
  }
}

}  // namespace
}  // namespace sotp

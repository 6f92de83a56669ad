#pragma once
// Inner parts of FreightService shared by its source files.
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "demo/demo_traffic.h"
#include "demo_data.h"
#include "freight_service.h"
#include "guess_brake.h"
#include "bus/nats_bus.h"
#include "net/connection.h"
#include "net/tcp_listener.h"
#include "notice_store.h"
#include "open_storage.h"
#include "http/admin_http.h"
#include "http/operator_files.h"
#include "http/public_http.h"
#include "http/service_operations.h"
#include "password_hash.h"
#include "session_registry.h"
#include "sotp/frame.h"
#include "sotp/message.h"

namespace freightd {

// What a session searched for: its result list and, for live matching, the criteria.
struct SearchState {
  bool active = false;
  bool live = false;            // false for the user's own notices
  std::vector<int32_t> cities;  // empty: every city
  std::vector<std::string> any_of, all_of;
  int32_t type = 0;
  std::vector<int64_t> results;  // newest first
};

struct WatchState {
  bool active = false;
  int32_t city_id = 0;
  std::string city_name;
  int32_t type = 0;
  int64_t snapshot = 0;  // the newest id counted
};

struct Session {
  std::string id;
  std::weak_ptr<Connection> connection;
  int32_t user_id = 0;  // 0 until a login succeeded
  std::string account;
  WatchState watch;
  SearchState search;
  std::optional<std::chrono::steady_clock::time_point> last_search;  // when its latest search ran
  int64_t started_ms = 0;  // wall clock
};

// True when the text matches: any word of any_of (or none given) and every word of all_of.
bool MatchesKeywords(const std::string& text, const std::vector<std::string>& any_of,
                     const std::vector<std::string>& all_of);

class FreightService::Impl : public ServiceOperations {
 public:
  explicit Impl(ServiceConfig config);
  ~Impl();

  ListeningPorts Start();
  void Stop();
  void Wait();
  void RequestStop();
  size_t SessionCount() const { return session_count_.load(); }
  size_t AcceptsOutOfDescriptors() const { return tcp_ ? tcp_->AcceptsOutOfDescriptors() : 0; }
  ListeningPorts ports;

  // Runs `work` on the event-loop thread and waits for its result.
  template <typename F>
  auto OnLoop(F work) -> decltype(work()) {
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    asio::post(io_, [&task] { task(); });
    return result.get();
  }

  // What the web endpoints ask (any thread; run on the loop).
  void StoreReports(std::vector<CrashReport> reports) override;
  std::string ReportsText() override;
  std::optional<CrashReport> ReportNamed(const std::string& name) override;
  bool DeleteReportNamed(const std::string& name) override;
  std::string SessionsText() override;
  int64_t Publish(const OperatorNotice& notice) override;
  int Push(const std::string& account, int32_t sign, const sotp::zavParameterMap& params, bool logout) override;

 private:
  // Admin operations (event-loop thread).
  std::string ListSessions() const;
  int64_t AdminPublish(const Notice& notice);
  int PushToAccount(const std::string& account, int32_t sign, const sotp::zavParameterMap& params,
                    bool logout);
  int PushToAll(int32_t sign, const sotp::zavParameterMap& params);
  Account DefaultPublisher() const;
  int32_t CityCodeOf(const std::string& name) const;

  // TCP: the listener owns the connections.
  void Send(const std::shared_ptr<Connection>& c, const std::string& plaintext) { tcp_->Send(c, plaintext); }
  void SendFrame(const std::shared_ptr<Connection>& c, const std::shared_ptr<const std::string>& frame) {
    tcp_->SendFrame(c, frame);
  }
  void Close(const std::shared_ptr<Connection>& c) { tcp_->Close(c); }

  // UDP
  void ReceiveEcho();

  // Protocol
  void HandleMessage(const std::shared_ptr<Connection>& c, const std::string& plaintext);
  void HandleCall(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m);
  void Reply(const std::shared_ptr<Connection>& c, const sotp::CPPSotp2& m, int32_t result,
             const sotp::zavParameterMap& params = {});
  void Login(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m);
  // The answer of a login whose password was checked off the loop (login_calls.cpp).
  void FinishLogin(const std::weak_ptr<Connection>& weak, const std::string& address,
                   const std::string& session_id, int32_t call_id, int32_t sign, const std::string& name, PasswordCheck check, const std::string& rehashed);
  void SendCallResult(const std::shared_ptr<Connection>& c, int32_t call_id, int32_t sign, int32_t result,
                      const sotp::zavParameterMap& params = {});
  void ChangeCity(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m);
  void SendCityPage(const std::shared_ptr<Connection>& c, const Session& s, int32_t page);
  void Search(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m, bool super);
  void SendSearchPage(const std::shared_ptr<Connection>& c, const Session& s, int32_t page);
  void PublishCall(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m);
  void PushLive(const Notice& n);
  // Delivery to this node's own sessions, of what came in directly or through the bus.
  void DeliverNotice(const Notice& n);
  int DeliverToAccount(const std::string& account, const std::shared_ptr<const std::string>& frame,
                       bool logout);
  int DeliverToAll(const std::shared_ptr<const std::string>& frame);
  void EndOtherSessions(const std::string& account, const std::string& kept_session_id);
  void DeliverFromBus(const std::string& subject, const std::string& plaintext);
  Session* SessionOf(const std::shared_ptr<Connection>& c, const std::string& sid);
  // The session as the nodes sharing the store list it, once logged in; gone once logged out.
  void RecordSession(const Session& s);
  void LogOut(Session& s);
  void EndSession(const std::string& id);
  void ScheduleHeartbeat();
  void ScheduleReportRetention();  // now, then daily

  ServiceConfig config_;
  std::string key_;
  std::unique_ptr<Storage> store_;
  asio::io_context io_;
  std::unique_ptr<TcpListener> tcp_;
  asio::ip::udp::socket echo_{io_};
  asio::ip::udp::endpoint echo_peer_;
  std::array<uint8_t, 64> echo_buffer_{};
  asio::steady_timer heartbeat_timer_{io_};
  std::thread loop_;
  std::map<std::string, Session> sessions_;
  std::atomic<size_t> session_count_{0};
  std::vector<int32_t> publishers_;
  // Publishing pace per user, kept in memory once read from the store.
  struct PublishPace {
    int64_t day_start_ms = 0;
    int32_t today = 0;
    std::optional<int64_t> last_ms;
  };
  std::unordered_map<int32_t, PublishPace> pace_;
  PublishPace& PaceOf(int32_t user_id);
  std::unique_ptr<DemoTraffic> demo_;

  std::unique_ptr<SessionRegistry> registry_;
  std::unique_ptr<NatsBus> bus_;  // set when the node shares its live pushes with other nodes

  // Password checks: slowed after wrong passwords, hashed on a thread of their own so that the
  // loop never waits for a hash, unknown accounts checked against a dummy hash.
  std::unique_ptr<GuessBrake> guesses_;
  asio::thread_pool hashing_{1};
  StoredPassword dummy_password_;

  OperatorFiles files_{config_.data_dir};
  std::unique_ptr<PublicHttp> http_;
  std::unique_ptr<AdminHttp> admin_;
  asio::steady_timer retention_timer_{io_};

  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  bool stop_requested_ = false;
  bool started_ = false;
};

}  // namespace freightd

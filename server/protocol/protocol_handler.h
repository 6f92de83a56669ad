#pragma once
// The SOTP sessions of this node and the calls they make: opening and closing sessions, logins
// (checked off the loop behind the guessing brake), watched cities, searches and their pages,
// publishing within the account's pace, and the live pushes to the sessions that see them, of
// notices published here or reported by the bus. Runs on the service's event-loop thread.
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "freight_service.h"
#include "net/connection.h"
#include "net/tcp_listener.h"
#include "password_hash.h"
#include "protocol/guess_brake.h"
#include "protocol/live_index.h"
#include "protocol/session.h"
#include "session_registry.h"
#include "sotp/message.h"
#include "storage/storage.h"

namespace freightd {

class ProtocolHandler {
 public:
  // Hands a message to the nodes sharing the bus (subject, body); empty when there is no bus.
  using BusPublish = std::function<void(const std::string& subject, const std::string& body)>;

  ProtocolHandler(asio::io_context& io, const ServiceConfig& config, std::string key, Storage& store,
                  SessionRegistry& registry, TcpListener& tcp, BusPublish bus_publish);
  ~ProtocolHandler();
  ProtocolHandler(const ProtocolHandler&) = delete;
  ProtocolHandler& operator=(const ProtocolHandler&) = delete;

  // A message arrived on the connection.
  void HandleMessage(const std::shared_ptr<Connection>& c, const std::string& plaintext);
  // The connection of the session closed.
  void EndSession(const std::string& id);
  // A message of the bus (another node's notice or push).
  void DeliverFromBus(const std::string& subject, const std::string& body);
  // A new notice: to this node's sessions that see it and to the other nodes.
  void PushLive(const Notice& n);

  // Operator's requests.
  std::string SessionsText() const;
  // Files the notice (its city from its destination when not given) and pushes it; its id, or 0
  // when the city is unknown.
  int64_t Publish(const Notice& notice);
  int PushToAccount(const std::string& account, int32_t sign, const sotp::zavParameterMap& params,
                    bool logout);
  int PushToAll(int32_t sign, const sotp::zavParameterMap& params);

  // Any thread.
  size_t SessionCount() const { return session_count_.load(); }
  // Waits for the password being checked; its answer is dropped once the loop stops.
  void JoinHashing() { hashing_.join(); }

 private:
  void Send(const std::shared_ptr<Connection>& c, const std::string& plaintext) { tcp_.Send(c, plaintext); }
  void HandleCall(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m);
  void Reply(const std::shared_ptr<Connection>& c, const sotp::CPPSotp2& m, int32_t result,
             const sotp::zavParameterMap& params = {});
  void Login(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m);
  // The answer of a login whose password was checked off the loop (login_calls.cpp).
  void FinishLogin(const std::weak_ptr<Connection>& weak, const std::shared_ptr<PendingLogin>& pending,
                   const std::string& session_id, int32_t call_id, int32_t sign, const std::string& name,
                   PasswordCheck check, const std::string& rehashed);
  // The session ends with its login still waiting: settled unchecked (login_calls.cpp).
  void AbandonLogin(Session& s);
  void SendCallResult(const std::shared_ptr<Connection>& c, int32_t call_id, int32_t sign, int32_t result,
                      const sotp::zavParameterMap& params = {});
  void ChangeCity(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m);
  void SendCityPage(const std::shared_ptr<Connection>& c, const Session& s, int32_t page);
  void Search(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m, bool super);
  void SendSearchPage(const std::shared_ptr<Connection>& c, const Session& s, int32_t page);
  void PublishCall(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m);

  // Delivery to this node's own sessions, of what came in directly or through the bus
  // (live_delivery.cpp).
  void DeliverNotice(const Notice& n);
  int DeliverToAccount(const std::string& account, const std::shared_ptr<const std::string>& frame,
                       bool logout);
  int DeliverToAll(const std::shared_ptr<const std::string>& frame);
  void EndOtherSessions(const std::string& account, const std::string& kept_session_id);

  Session* SessionOf(const std::shared_ptr<Connection>& c, const std::string& sid);
  // The session as the nodes sharing the store list it, once logged in; gone once logged out.
  void RecordSession(const Session& s);
  void LogOut(Session& s);

  // Publishing pace per user, kept in memory once read from the store.
  struct PublishPace {
    int64_t day_start_ms = 0;
    int32_t today = 0;
    std::optional<int64_t> last_ms;
  };
  PublishPace& PaceOf(int32_t user_id);

  asio::io_context& io_;
  const ServiceConfig& config_;
  const std::string key_;
  Storage& store_;
  SessionRegistry& registry_;
  TcpListener& tcp_;
  BusPublish bus_publish_;

  std::map<std::string, Session> sessions_;
  LiveIndex live_;  // the logged-in sessions by watched city, and the live searches
  std::atomic<size_t> session_count_{0};
  std::unordered_map<int32_t, PublishPace> pace_;

  // Password checks: slowed after wrong passwords, hashed on threads of their own so that the
  // loop never waits for a hash, unknown accounts checked against a dummy hash. A burst of logins
  // is bound by the hashes, so there is one hashing thread per core.
  GuessBrake guesses_;
  asio::thread_pool hashing_{std::max(1u, std::thread::hardware_concurrency())};
  StoredPassword dummy_password_;
};

}  // namespace freightd

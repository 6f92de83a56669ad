#pragma once
// ZavSessionClient: the session side of the service client. It is the transport socket and the
// request builder at once; it keeps the session id, hands out call ids, keeps the session alive,
// dispatches every received message to the registered ZavClientHandler windows (in
// registration order, on the dispatch thread), keeps the optional retransmission table, logs in
// again by itself after a reconnection, and chooses the server (probes, candidates, connection
// tasks). The service layer derives from it and adds the named operations and the profile.
//
// Threads: receive (per connection), dispatch, retransmission, keep-alive, echo receiver and
// sender, connect probes and connection tasks. All stop and join when the client is destroyed;
// at most one connection task runs at a time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sotp/call_table.h"
#include "platform/clock.h"
#include "sotp/message.h"
#include "sotp/server_selection.h"
#include "sotp/socket.h"

namespace sotp {

class ZavClientHandler {
 public:
  virtual ~ZavClientHandler() = default;
  // Every received message that passes the client's own processing, on the dispatch thread.
  virtual void ResponseArrived(const CPPSotp2& message) = 0;
  // Never called.
  virtual void SpareNotice(int) {}
  // A call ran out of retransmissions (resent is false), on the retransmission thread.
  virtual void CallTimedOut(int32_t /*call_id*/, int32_t /*sign*/, bool /*resent*/) {}
};

// One request that may be sent again.
struct CidInfo {
  virtual ~CidInfo() = default;
  int32_t call_id = 0;
  int32_t sign = 0;
  std::string request;
  std::string spare;
  std::string session_id;
  int64_t last_send_time = 0;  // seconds since 1970
  int32_t retry_limit = 0;
  int32_t retry_interval = 0;  // seconds
  int32_t retries = 0;
};

enum ClientState : int32_t { kClientConstructed = 1, kClientStarted = 2, kClientStopped = 4 };

struct SessionOptions {
  std::vector<std::string> servers;  // every known server, in order (addresses or host names)
  std::string fallback_server;       // tried when no probe answered
  std::string excluded_prefix;       // network never used
  int port = 8010;                   // stream port of the service and of connect probes
  int echo_port = 6299;              // datagram port of echo probes
  std::string transport_key;         // 16 bytes
  platform::Clock* clock = nullptr;            // the process clock when null
  bool probe_at_start = true;        // echo and connect probes when constructed
  // Shortest time between the starts of two connection tasks: on this system a refused connect
  // fails at once, so without it an unreachable service would be retried in a busy loop.
  std::chrono::milliseconds task_spacing{1000};
};

class ZavSessionClient : public CCESocket, public SotpCallTable2 {
 public:
  explicit ZavSessionClient(SessionOptions options);
  ~ZavSessionClient() override;

  // --- Session ---------------------------------------------------------------------------
  // When the socket is not connected: client state 2, retry limit 0, retry interval 3 s, and a
  // connection task starts. Returns 0.
  int BeginConnecting();
  // Logout, exit, forced restart: state 4 (no reconnection), socket closed, pending calls
  // emptied, session id cleared, auto re-login and logged-in off.
  void Halt();
  bool SendOpenRequest();
  void SendCloseRequest();
  int SendKeepAlive();
  // Sends a call with the pending parameters (PushParam ...). Refused (false, nothing sent, the
  // pending parameters discarded) when the operation name is empty, the socket is not connected
  // or the request would reach 2000 bytes. A failing send closes the connection and reconnects.
  bool SendCall(int32_t sign, const std::string& operation, int32_t* call_id = nullptr);
  // The same with its own parameters: adding, building and sending are one step, so calls made
  // on several threads at once never carry each other's parameters.
  bool Call(int32_t sign, const std::string& operation, std::initializer_list<zavParameter> params,
            int32_t* call_id = nullptr);
  bool Call(int32_t sign, const std::string& operation, const std::vector<zavParameter>& params,
            int32_t* call_id = nullptr);

  bool RegisterHandler(ZavClientHandler* handler);
  bool UnregisterHandler(ZavClientHandler* handler);
  void SetRetryPolicy(int32_t retry_limit, int32_t retry_interval_seconds);
  void SetKeepAliveInterval(std::chrono::seconds interval) { keepalive_interval_s_ = interval.count(); }

  int32_t ClientStateOf() const { return client_state_.load(); }
  std::string LastSessionId() const;
  bool LoggedIn() const { return logged_in_.load(); }
  bool AutoRelogin() const { return auto_relogin_.load(); }
  std::string SavedAccount() const;
  std::string SavedPassword() const;
  // Turns auto re-login on with the account and password of a login call.
  void EnableAutoRelogin(const std::string& account, const std::string& password);
  size_t PendingCallCount() const;

  // --- Server selection --------------------------------------------------------------------
  // Keeps the text when it is a dotted IPv4 address, else empties the preferred address.
  void SetUserServer(const std::string& address);
  void SetUserServerOnly(bool only);
  std::string UserServer() const;
  std::string CurrentServer() const;
  static std::string LocalAddress();
  static std::string LookUpAddress(const std::string& host);
  const std::vector<std::string>& ServerList() const { return options_.servers; }
  ProbeResults ProbeResultsSnapshot() const;
  // Sends one echo probe to every server (empties the probe results first).
  void RunEchoSender();
  // Empties the candidate list and starts one connect probe per server.
  void StartConnectProbes();
  // Connection attempts made so far (targets in order); for diagnostics.
  std::vector<std::string> AttemptLog() const;

  platform::Clock& ClockOf() const { return *clock_; }

 protected:
  // Every parsed message passes here on the dispatch thread before the handlers see it (and
  // also an open response that is answered by the automatic login).
  virtual void OnMessage(const CPPSotp2& /*message*/) {}
  // Sends the login again after a new open response while auto re-login is on. The default
  // sends AccRegister (sign 1) with the saved account and password and MachineText().
  virtual bool SendRelogin(const std::string& account, const std::string& password);
  virtual std::string MachineText() const { return std::string(); }
  // Called when the connection is lost, before a new connection task starts.
  virtual void OnConnectionLost() {}

  // The client's own processing of a parsed message (before the handlers).
  virtual void ResponseArrived(const CPPSotp2& message);
  virtual void CallTimedOut(int32_t call_id, int32_t sign, bool resent);
  void ConnectionLost(int) override;
  bool ConnectAbandoned() const override { return Stopping(); }
  void NotifyHandlers(const CPPSotp2& message);

  // Runs on the dispatch thread for each received plaintext.
  void ProcessMessage(const std::string& plaintext);
  // Enters a sent request in the pending calls (nothing while the retry policy is off).
  void EnterPending(int32_t call_id, int32_t sign, const std::string& request);
  bool RetransmissionPass();
  // Stops every thread; derived destructors call it first.
  void Shutdown();

 private:
  class ThreadSet;
  enum class CallOutcome { kSent, kRefused, kSendFailed };
  CallOutcome SendBuiltCall(int32_t call_id, int32_t sign, const std::string& request);
  bool Conclude(CallOutcome outcome);
  void RequestConnectionTask();
  void ConnectionTask();
  void DispatchLoop();
  void RetransmissionLoop();
  void KeepAliveLoop();
  void EchoReceiverLoop();
  void SendEchoProbes();
  void ConnectProbe(const std::string& entry);
  bool Stopping() const { return stopping_.load(); }

  SessionOptions options_;
  platform::Clock* clock_;
  std::atomic<bool> stopping_{false};
  std::atomic<int32_t> client_state_{kClientConstructed};
  std::atomic<bool> auto_relogin_{false};
  std::atomic<bool> logged_in_{false};
  std::atomic<bool> dispatch_enabled_{true};
  std::atomic<int64_t> keepalive_interval_s_{30};
  std::atomic<int32_t> retry_limit_{0};
  std::atomic<int32_t> retry_interval_s_{0};

  mutable std::mutex session_mutex_;  // last session id, saved account and password
  std::string last_session_id_;
  std::string saved_account_;
  std::string saved_password_;

  std::mutex call_mutex_;  // one call at a time: id, build, pending entry and send

  std::mutex handler_mutex_;
  std::vector<ZavClientHandler*> handlers_;

  mutable std::mutex pending_mutex_;
  std::map<int32_t, std::unique_ptr<CidInfo>> pending_;

  // Server selection.
  mutable std::mutex selection_mutex_;  // preferred, current, candidates, attempt log
  std::string preferred_;
  bool preferred_only_ = false;
  std::string current_server_;
  std::vector<std::string> candidates_;
  std::vector<std::string> attempts_;
  mutable std::mutex results_mutex_;
  ProbeResults results_;
  int probe_fd_ = -1;

  std::mutex task_mutex_;
  bool task_running_ = false;
  bool task_requested_ = false;
  bool task_started_once_ = false;
  uint32_t last_task_start_ = 0;

  std::unique_ptr<ThreadSet> workers_;    // dispatch, retransmission, keep-alive, echo
  std::unique_ptr<ThreadSet> transient_;  // probes and connection tasks
};

}  // namespace sotp

#pragma once
// ZavSessionClient: the session side of the service client. It is the transport socket and the
// request builder at once; it keeps the session id, hands out call ids, keeps the session alive,
// dispatches every received message to the registered ZavClientHandler windows (in
// registration order, on the dispatch thread) and keeps the optional retransmission table. The
// choice of server and the connection tasks belong to its ConnectionUpkeep. The service layer
// derives from it and adds the named operations, the login session and the profile.
//
// Threads: receive (per connection), dispatch, retransmission, keep-alive, and those of the
// connection upkeep. All stop and join when the client is destroyed.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sotp/call_table.h"
#include "sotp/connection_upkeep.h"
#include "sotp/message.h"
#include "sotp/session_options.h"
#include "sotp/socket.h"
#include "sotp/thread_set.h"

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

class ZavSessionClient : public CCESocket, public SotpCallTable2 {
 public:
  explicit ZavSessionClient(SessionOptions options);
  ~ZavSessionClient() override;

  // --- Session ---------------------------------------------------------------------------
  // When the socket is not connected: client state 2, retry limit 0, retry interval 3 s, and a
  // connection task starts. Returns 0.
  int BeginConnecting();
  // Logout, exit, forced restart: state 4 (no reconnection), socket closed, pending calls
  // emptied, session id cleared.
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
  size_t PendingCallCount() const;

  // --- Server selection (the connection upkeep's) ------------------------------------------
  // Keeps the text when it is a dotted IPv4 address, else empties the preferred address.
  void SetUserServer(const std::string& address) { upkeep_.SetUserServer(address); }
  void SetUserServerOnly(bool only) { upkeep_.SetUserServerOnly(only); }
  std::string CurrentServer() const { return upkeep_.CurrentServer(); }
  static std::string LocalAddress();
  static std::string LookUpAddress(const std::string& host);
  ConnectionUpkeep& Upkeep() { return upkeep_; }

  platform::Clock& ClockOf() const { return *clock_; }

 protected:
  // Every parsed message passes here on the dispatch thread before the handlers see it. True
  // when the layer above answered the message itself (an open reply answered with a login):
  // the handlers then do not see it.
  virtual bool OnMessage(const CPPSotp2& /*message*/) { return false; }
  // Called when the connection is lost, before a new connection task starts.
  virtual void OnConnectionLost() {}
  // Called by Halt once the connection is closed.
  virtual void OnHalted() {}
  // Called when a connection task tried every server and none took the connection (refused at
  // once, or silent until the system gave up), after OnConnectionLost.
  virtual void OnAllServersFailed() {}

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
  // What the connection tasks do with this client's connection.
  class UpkeepHost : public ConnectionHost {
   public:
    explicit UpkeepHost(ZavSessionClient& client) : client_(client) {}
    bool HostStopped() const override;
    bool HostConnected() const override;
    bool ConnectFresh(const std::string& target, int port) override;
    void FreshConnectionMade() override;
    void AllAttemptsFailed() override;

   private:
    ZavSessionClient& client_;
  };

  enum class CallOutcome { kSent, kRefused, kSendFailed };
  CallOutcome SendBuiltCall(int32_t call_id, int32_t sign, const std::string& request);
  bool Conclude(CallOutcome outcome);
  void DispatchLoop();
  void RetransmissionLoop();
  void KeepAliveLoop();
  bool Stopping() const { return stopping_.load(); }

  platform::Clock* clock_;
  std::atomic<bool> stopping_{false};
  std::atomic<int32_t> client_state_{kClientConstructed};
  std::atomic<bool> dispatch_enabled_{true};
  std::atomic<int64_t> keepalive_interval_s_{30};
  std::atomic<int32_t> retry_limit_{0};
  std::atomic<int32_t> retry_interval_s_{0};

  mutable std::mutex session_mutex_;  // last session id
  std::string last_session_id_;

  std::mutex call_mutex_;  // one call at a time: id, build, pending entry and send

  std::mutex handler_mutex_;
  std::vector<ZavClientHandler*> handlers_;

  mutable std::mutex pending_mutex_;
  std::map<int32_t, std::unique_ptr<CidInfo>> pending_;

  UpkeepHost upkeep_host_;
  ConnectionUpkeep upkeep_;
  ThreadSet workers_;  // dispatch, retransmission, keep-alive
};

}  // namespace sotp

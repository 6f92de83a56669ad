/*
 * Runs a client session on top of the socket base class. Three worker threads dispatch received
 * messages, retransmit unanswered requests and send keep-alives, while the upkeep object drives
 * connecting and server probing through UpkeepHost callbacks. Outgoing requests take call ids
 * under call_mutex_ and are recorded in pending_ before they are sent. A reply with the same call
 * id removes the entry, and RetransmissionPass resends or expires whatever remains. Session ids
 * follow the open and close results, and registered handlers receive every message that OnMessage
 * does not consume.
 */
#include "sotp/session_client.h"

#include <algorithm>

#include "sotp/net_address.h"
#include "sotp/vocabulary.h"

namespace sotp {
namespace {

constexpr auto kDispatchWait = std::chrono::milliseconds(100);
constexpr auto kRetransmissionIdle = std::chrono::milliseconds(500);
constexpr auto kKeepAliveLead = std::chrono::milliseconds(100);

}  // namespace

// Workers start only in the constructor body, after every member they touch has been built.
ZavSessionClient::ZavSessionClient(SessionOptions options)
    : CCESocket(options.transport_key),
      clock_(options.clock ? options.clock : &platform::DefaultClock()),
      upkeep_host_(*this),
      upkeep_(options, *clock_, upkeep_host_) {
  SetReceiveQueueLimits(options.receive_queue);
  workers_.Spawn([this] { DispatchLoop(); });
  workers_.Spawn([this] { RetransmissionLoop(); });
  workers_.Spawn([this] { KeepAliveLoop(); });
  if (options.probe_at_start) upkeep_.StartProbes();
}

ZavSessionClient::~ZavSessionClient() {
  Shutdown();
}

void ZavSessionClient::Shutdown() {
  // The exchange lets only the first call do the work; later calls, including the one from the
  // destructor, return at once.
  if (stopping_.exchange(true)) return;
  client_state_ = kClientStopped;
  // Interrupts clock sleeps so the loops notice stopping_ without waiting out their pauses.
  clock_->Interrupt();
  StopReceiving();
  WakeReceiver();
  upkeep_.Stop();
  // A connection task may have connected while stopping; close once more after the last one.
  StopReceiving();
  // The workers are joined last, after every source of new work has been stopped.
  workers_.JoinAll();
}

// --- Session ------------------------------------------------------------------------------

int ZavSessionClient::BeginConnecting() {
  // Acts only from a state at or below created; when already connecting or connected it does
  // nothing and still returns 0.
  if (State() <= kSocketCreated) {
    client_state_ = kClientStarted;
    // With a limit of 0, EnterPending records nothing, so no request is retransmitted until
    // SetRetryPolicy sets non-zero values.
    retry_limit_ = 0;
    retry_interval_s_ = 3;
    upkeep_.RequestTask();
  }
  return 0;
}

void ZavSessionClient::Halt() {
  client_state_ = kClientStopped;
  CloseStream();
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    // Unanswered requests are dropped, so none is resent or reported as timed out after halting.
    pending_.clear();
  }
  SetSessionId(std::string());
  OnHalted();
}

bool ZavSessionClient::SendOpenRequest() {
  if (State() != kSocketConnected) return false;
  // Already holding a session counts as success and nothing is sent.
  if (!SessionId().empty()) return true;
  const std::string request = BuildOpenRequest(1);  // the open request always has call id 1
  // Call id 1 marks the open request; if it expires, CallTimedOut aborts the stream without
  // telling the handlers.
  EnterPending(1, 0, request);
  return SendFrame(request.data(), static_cast<int>(request.size())) != -1;
}

void ZavSessionClient::SendCloseRequest() {
  const std::string sid = SessionId();
  if (State() != kSocketConnected || sid.empty()) return;
  std::lock_guard<std::mutex> lock(call_mutex_);
  const int32_t call_id = NextCallId();
  const std::string request = BuildSessionRequest(kSessionClose, sid, call_id);
  EnterPending(call_id, 0, request);
  SendFrame(request.data(), static_cast<int>(request.size()));
  // The session id is dropped right after sending, without waiting for the close reply.
  SetSessionId(std::string());
}

int ZavSessionClient::SendKeepAlive() {
  const std::string sid = SessionId();
  if (State() != kSocketConnected || sid.empty()) return 0;
  int result;
  {
    std::lock_guard<std::mutex> lock(call_mutex_);
    const std::string request = BuildSessionRequest(kSessionActive, sid, NextCallId());
    result = SendFrame(request.data(), static_cast<int>(request.size()));
  }
  // Handled after call_mutex_ is released, as in Conclude.
  if (result == -1) {
    CloseStream();
    ConnectionLost(0);
  }
  return result;
}

bool ZavSessionClient::SendCall(int32_t sign, const std::string& operation, int32_t* call_id) {
  CallOutcome outcome = CallOutcome::kRefused;
  {
    std::lock_guard<std::mutex> lock(call_mutex_);
    if (operation.empty() || State() != kSocketConnected) {
      DropAllParams();
      return false;
    }
    const int32_t id = NextCallId();
    if (call_id) *call_id = id;
    outcome = SendBuiltCall(id, sign, BuildCallRequest(id, sign, operation));
  }
  return Conclude(outcome);
}

bool ZavSessionClient::Call(int32_t sign, const std::string& operation,
                            std::initializer_list<zavParameter> params, int32_t* call_id) {
  return Call(sign, operation, std::vector<zavParameter>(params), call_id);
}

bool ZavSessionClient::Call(int32_t sign, const std::string& operation,
                            const std::vector<zavParameter>& params, int32_t* call_id) {
  zavParameterMap map;
  // The parameters are copied into a local map, so the caller's vector is left unchanged.
  for (const zavParameter& p : params) map.Insert(p);
  CallOutcome outcome = CallOutcome::kRefused;
  {
    std::lock_guard<std::mutex> lock(call_mutex_);
    if (operation.empty() || State() != kSocketConnected) return false;
    const int32_t id = NextCallId();
    if (call_id) *call_id = id;
    outcome = SendBuiltCall(id, sign, BuildCallRequestWith(id, sign, operation, map));
  }
  return Conclude(outcome);
}

// Called with call_mutex_ held.
ZavSessionClient::CallOutcome ZavSessionClient::SendBuiltCall(int32_t call_id, int32_t sign,
                                                              const std::string& request) {
  if (request.empty()) return CallOutcome::kRefused;  // too long: the connection stays
  // The entry is made before sending so that a reply arriving at once finds it and removes it;
  // made afterwards, the entry could stay and be resent.
  EnterPending(call_id, sign, request);
  const int sent = SendFrame(request.data(), static_cast<int>(request.size()));
  // A send that returns 0 counts as failed, like -1.
  return sent > 0 ? CallOutcome::kSent : CallOutcome::kSendFailed;
}

// A failed send ends the connection; raised after the call lock is released, so that the
// connection-lost work of a derived class may take its own locks.
bool ZavSessionClient::Conclude(CallOutcome outcome) {
  if (outcome == CallOutcome::kSendFailed) {
    CloseStream();
    ConnectionLost(0);
  }
  return outcome == CallOutcome::kSent;
}

bool ZavSessionClient::RegisterHandler(ZavClientHandler* handler) {
  std::lock_guard<std::mutex> lock(handler_mutex_);
  // Duplicates are not checked: a handler registered twice is notified twice, and each Unregister
  // removes one registration.
  handlers_.push_back(handler);
  return true;
}

bool ZavSessionClient::UnregisterHandler(ZavClientHandler* handler) {
  std::lock_guard<std::mutex> lock(handler_mutex_);
  auto it = std::find(handlers_.begin(), handlers_.end(), handler);
  if (it != handlers_.end()) handlers_.erase(it);
  return true;
}

void ZavSessionClient::SetRetryPolicy(int32_t retry_limit, int32_t retry_interval_seconds) {
  // The new values apply only to requests entered afterwards; entries already pending keep theirs
  // until they are entered again.
  retry_limit_ = retry_limit;
  retry_interval_s_ = retry_interval_seconds;
}

std::string ZavSessionClient::LastSessionId() const {
  std::lock_guard<std::mutex> lock(session_mutex_);
  return last_session_id_;
}

size_t ZavSessionClient::PendingCallCount() const {
  std::lock_guard<std::mutex> lock(pending_mutex_);
  return pending_.size();
}

void ZavSessionClient::ProcessMessage(const std::string& plaintext) {
  CPPSotp2 message;
  // Text that does not parse is dropped without notifying anyone.
  if (!message.Parse(plaintext.data(), plaintext.size())) return;
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    // Every parsed message removes the pending entry of its call id, whatever its kind or result.
    pending_.erase(message.CallIdOf());
  }
  if (message.CarriesResult() && message.IsSessionKind()) {
    if (message.IsOpenItem()) SetSessionId(message.SessionIdOf());
    if (message.IsCloseItem()) SetSessionId(std::string());
  }
  ResponseArrived(message);
  // Checked after the handlers have run, so they see this message while the session id is still
  // set.
  if (message.IsActiveItem() && message.CarriesResult() && message.ResultCode() == kResultSessionUnknown) {
    SetSessionId(std::string());
  }
}

void ZavSessionClient::ResponseArrived(const CPPSotp2& message) {
  if (message.CarriesResult() && message.IsOpenItem()) {
    // Recorded even when OnMessage consumes the message.
    std::lock_guard<std::mutex> lock(session_mutex_);
    last_session_id_ = message.SessionIdOf();
  }
  // A true result from OnMessage keeps the message from the handlers.
  if (OnMessage(message)) return;
  NotifyHandlers(message);
}

void ZavSessionClient::NotifyHandlers(const CPPSotp2& message) {
  // The lock is held during the callbacks, so a handler must not register or unregister from
  // inside them, because std::mutex is not recursive.
  std::lock_guard<std::mutex> lock(handler_mutex_);
  for (ZavClientHandler* h : handlers_) h->ResponseArrived(message);
}

void ZavSessionClient::ConnectionLost(int) {
  SetSessionId(std::string());
  OnConnectionLost();
  // Reconnection is requested unless Halt or Shutdown has set the stopped state.
  if (client_state_ != kClientStopped) upkeep_.RequestTask();
}

void ZavSessionClient::CallTimedOut(int32_t call_id, int32_t sign, bool resent) {
  // A resend is not reported; only an expiry aborts the stream.
  if (resent) return;
  AbortStream();
  // The open request's expiry aborts the stream but reaches no handler.
  if (call_id == 1) return;
  std::lock_guard<std::mutex> lock(handler_mutex_);
  for (ZavClientHandler* h : handlers_) h->CallTimedOut(call_id, sign, false);
}

void ZavSessionClient::EnterPending(int32_t call_id, int32_t sign, const std::string& request) {
  // Both values are read once, so a concurrent SetRetryPolicy cannot mix old and new values in one
  // entry.
  const int32_t limit = retry_limit_, interval = retry_interval_s_;
  if (limit == 0 || interval == 0 || request.empty()) return;
  const std::string sid = SessionId();
  std::lock_guard<std::mutex> lock(pending_mutex_);
  auto& entry = pending_[call_id];
  // An existing entry for the id keeps its retry count and send time; only the request, limits,
  // sign and session are refreshed.
  if (!entry) {
    entry = std::make_unique<CidInfo>();
    entry->call_id = call_id;
    entry->last_send_time = clock_->UnixSeconds();
    entry->retries = 0;
  }
  entry->request = request;
  entry->retry_limit = limit;
  entry->retry_interval = interval;
  entry->sign = sign;
  entry->session_id = sid;
}

bool ZavSessionClient::RetransmissionPass() {
  const int64_t now = clock_->UnixSeconds();
  std::unique_ptr<CidInfo> expired;
  int32_t resent_id = 0, resent_sign = 0;
  std::string resend;
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    auto due = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      CidInfo& e = *it->second;
      if (e.retry_interval == 0) continue;
      // A missing send time, or one in the future after the clock moved back, restarts the
      // interval from now instead of firing.
      if (e.last_send_time == 0 || e.last_send_time > now) {
        e.last_send_time = now;
        continue;
      }
      if (now >= e.last_send_time + e.retry_interval) {
        due = it;
        break;
      }
    }
    // Each pass handles at most the first due entry.
    if (due == pending_.end()) return false;
    CidInfo& e = *due->second;
    ++e.retries;
    // Example with limit 2 and interval 3, sent at 100: the request is resent at 103 and 106
    // (retries 1 and 2); at 109 retries reaches 3, which exceeds 2, so the entry expires.
    if (e.retries > e.retry_limit) {
      expired = std::move(due->second);
      pending_.erase(due);
    } else {
      resend = e.request;
      e.last_send_time = now;
      resent_id = e.call_id;
      resent_sign = e.sign;
    }
  }
  // The send and the callbacks run after pending_mutex_ is released, so a handler may start new
  // calls.
  if (expired) {
    CallTimedOut(expired->call_id, expired->sign, false);
  } else {
    SendFrame(resend.data(), static_cast<int>(resend.size()));
    CallTimedOut(resent_id, resent_sign, true);
  }
  return true;
}

void ZavSessionClient::DispatchLoop() {
  while (!Stopping()) {
    // Wakes as soon as a message is queued instead of sleeping out the whole pause.
    if (!dispatch_enabled_) {
      clock_->SleepFor(kDispatchWait, stopping_);
      continue;
    }
    // Waits at most 100 ms for a message, so the stopping flag is checked regularly.
    std::optional<std::string> plaintext = TakeReceived(kDispatchWait);
    if (!plaintext || Stopping()) continue;
    try {
      ProcessMessage(*plaintext);
    } catch (...) {
      // A message whose processing throws is dropped, never retried.
    }
  }
}

void ZavSessionClient::RetransmissionLoop() {
  while (!Stopping()) {
    // A pass that handled an entry returns true and the loop runs again at once, so several due
    // entries go out back to back.
    if (!RetransmissionPass()) clock_->SleepFor(kRetransmissionIdle, stopping_);
  }
}

void ZavSessionClient::KeepAliveLoop() {
  while (!Stopping()) {
    // A false return from the lead sleep ends the loop.
    if (!clock_->SleepFor(kKeepAliveLead, stopping_)) break;
    if (SessionId().empty()) continue;
    SendKeepAlive();
    // The interval is read each round, so a change applies to the next wait.
    clock_->SleepFor(std::chrono::seconds(keepalive_interval_s_.load()), stopping_);
  }
}

// --- Server selection ---------------------------------------------------------------------

std::string ZavSessionClient::LocalAddress() {
  return sotp::LocalAddress();
}

std::string ZavSessionClient::LookUpAddress(const std::string& host) {
  return sotp::LookUpAddress(host);
}

bool ZavSessionClient::UpkeepHost::HostStopped() const {
  // Covers both Shutdown and Halt.
  return client_.Stopping() || client_.client_state_ == kClientStopped;
}

bool ZavSessionClient::UpkeepHost::HostConnected() const {
  return client_.State() == kSocketConnected;
}

bool ZavSessionClient::UpkeepHost::ConnectFresh(const std::string& target, int port) {
  // The session of the socket that goes is gone with it: the new one must open its own.
  client_.SetSessionId(std::string());
  client_.CloseStream();
  // Connects only if opening the stream succeeded.
  return client_.OpenStream() && client_.ConnectTo(target, port);
}

void ZavSessionClient::UpkeepHost::FreshConnectionMade() {
  if (client_.client_state_ == kClientStopped) {
    client_.CloseStream();  // halted while the connect was under way
  } else {
    // The open request is the first thing sent on a new connection.
    client_.SendOpenRequest();
  }
}

void ZavSessionClient::UpkeepHost::AllAttemptsFailed() {
  client_.CloseStream();
  // ConnectionLost requests another upkeep task unless the client is stopped; only then is the
  // derived hook told that all servers failed.
  client_.ConnectionLost(0);
  client_.OnAllServersFailed();
}

}  // namespace sotp

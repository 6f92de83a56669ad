#include "sotp/session_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "sotp/net_address.h"
#include "sotp/vocabulary.h"

namespace sotp {
namespace {

constexpr auto kDispatchWait = std::chrono::milliseconds(100);
constexpr auto kRetransmissionIdle = std::chrono::milliseconds(500);
constexpr auto kKeepAliveLead = std::chrono::milliseconds(100);
constexpr int kPollSliceMs = 50;

}  // namespace

// Threads that can all be joined; finished ones are joined as new ones start.
class ZavSessionClient::ThreadSet {
 public:
  ~ThreadSet() { JoinAll(); }

  bool Spawn(std::function<void()> work) {
    std::list<Entry> finished;
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->done->load()) {
        finished.splice(finished.end(), entries_, it++);
      } else {
        ++it;
      }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    entries_.push_back(Entry{std::thread([work = std::move(work), done] {
                               work();
                               done->store(true);
                             }),
                             done});
    for (Entry& e : finished) e.thread.join();  // they have returned from their work already
    return true;
  }

  // Refuses new threads and joins every one.
  void JoinAll() {
    for (;;) {
      std::list<Entry> all;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        all.swap(entries_);
      }
      if (all.empty()) return;
      for (Entry& e : all) {
        if (e.thread.get_id() != std::this_thread::get_id())
          e.thread.join();
        else
          e.thread.detach();  // cannot happen: no worker destroys its own client
      }
    }
  }

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;
  bool closed_ = false;
};

ZavSessionClient::ZavSessionClient(SessionOptions options)
    : CCESocket(options.transport_key),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : &platform::DefaultClock()),
      workers_(std::make_unique<ThreadSet>()),
      transient_(std::make_unique<ThreadSet>()) {
  workers_->Spawn([this] { DispatchLoop(); });
  workers_->Spawn([this] { RetransmissionLoop(); });
  workers_->Spawn([this] { KeepAliveLoop(); });
  if (!options_.probe_at_start) return;

  // The probe socket: any local address, any port. Without it there is no echo probing.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0) {
      probe_fd_ = fd;
    } else {
      close(fd);
    }
  }
  if (probe_fd_ >= 0) {
    workers_->Spawn([this] { EchoReceiverLoop(); });
    // The results are empty at this point; clearing them here could wipe answers of the connect
    // probes that start at the same time.
    transient_->Spawn([this] { SendEchoProbes(); });
  }
  StartConnectProbes();
}

ZavSessionClient::~ZavSessionClient() {
  Shutdown();
}

void ZavSessionClient::Shutdown() {
  if (stopping_.exchange(true)) return;
  client_state_ = kClientStopped;
  clock_->Interrupt();
  StopReceiving();
  WakeReceiver();
  transient_->JoinAll();
  // A connection task may have connected while stopping; close once more after the last one.
  StopReceiving();
  workers_->JoinAll();
  if (probe_fd_ >= 0) close(probe_fd_);
  probe_fd_ = -1;
}

// --- Session ------------------------------------------------------------------------------

int ZavSessionClient::BeginConnecting() {
  if (State() <= kSocketCreated) {
    client_state_ = kClientStarted;
    retry_limit_ = 0;
    retry_interval_s_ = 3;
    RequestConnectionTask();
  }
  return 0;
}

void ZavSessionClient::Halt() {
  client_state_ = kClientStopped;
  CloseStream();
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    pending_.clear();
  }
  SetSessionId(std::string());
  auto_relogin_ = false;
  logged_in_ = false;
}

bool ZavSessionClient::SendOpenRequest() {
  if (State() != kSocketConnected) return false;
  if (!SessionId().empty()) return true;
  const std::string request = BuildOpenRequest(1);  // the open request always has call id 1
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
  EnterPending(call_id, sign, request);
  const int sent = SendFrame(request.data(), static_cast<int>(request.size()));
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
  retry_limit_ = retry_limit;
  retry_interval_s_ = retry_interval_seconds;
}

std::string ZavSessionClient::LastSessionId() const {
  std::lock_guard<std::mutex> lock(session_mutex_);
  return last_session_id_;
}

std::string ZavSessionClient::SavedAccount() const {
  std::lock_guard<std::mutex> lock(session_mutex_);
  return saved_account_;
}

std::string ZavSessionClient::SavedPassword() const {
  std::lock_guard<std::mutex> lock(session_mutex_);
  return saved_password_;
}

void ZavSessionClient::EnableAutoRelogin(const std::string& account, const std::string& password) {
  {
    std::lock_guard<std::mutex> lock(session_mutex_);
    saved_account_ = account;
    saved_password_ = password;
  }
  auto_relogin_ = true;
}

size_t ZavSessionClient::PendingCallCount() const {
  std::lock_guard<std::mutex> lock(pending_mutex_);
  return pending_.size();
}

bool ZavSessionClient::SendRelogin(const std::string& account, const std::string& password) {
  return Call(kSignLogin, "AccRegister",
              {zavParameter::Text("Account", account), zavParameter::Text("Password", password),
               zavParameter::Text("Machine", MachineText()), zavParameter::Int("ClientType", 0),
               zavParameter::Int("VerCode", 36)});
}

void ZavSessionClient::ProcessMessage(const std::string& plaintext) {
  CPPSotp2 message;
  if (!message.Parse(plaintext.data(), plaintext.size())) return;
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    pending_.erase(message.CallIdOf());
  }
  if (message.CarriesResult() && message.IsSessionKind()) {
    if (message.IsOpenItem()) SetSessionId(message.SessionIdOf());
    if (message.IsCloseItem()) SetSessionId(std::string());
  }
  ResponseArrived(message);
  if (message.IsActiveItem() && message.CarriesResult() && message.ResultCode() == kResultSessionUnknown) {
    SetSessionId(std::string());
  }
}

void ZavSessionClient::ResponseArrived(const CPPSotp2& message) {
  OnMessage(message);
  if (message.CarriesResult() && message.IsOpenItem()) {
    {
      std::lock_guard<std::mutex> lock(session_mutex_);
      last_session_id_ = message.SessionIdOf();
    }
    if (auto_relogin_) {
      SendRelogin(SavedAccount(), SavedPassword());
      return;
    }
  } else if (message.SignOf() == kSignLogin && message.ResultCode() == 0 && message.IsCallKind()) {
    logged_in_ = true;
  }
  NotifyHandlers(message);
}

void ZavSessionClient::NotifyHandlers(const CPPSotp2& message) {
  std::lock_guard<std::mutex> lock(handler_mutex_);
  for (ZavClientHandler* h : handlers_) h->ResponseArrived(message);
}

void ZavSessionClient::ConnectionLost(int) {
  SetSessionId(std::string());
  logged_in_ = false;
  OnConnectionLost();
  if (client_state_ != kClientStopped) RequestConnectionTask();
}

void ZavSessionClient::CallTimedOut(int32_t call_id, int32_t sign, bool resent) {
  if (resent) return;
  AbortStream();
  if (call_id == 1) return;
  std::lock_guard<std::mutex> lock(handler_mutex_);
  for (ZavClientHandler* h : handlers_) h->CallTimedOut(call_id, sign, false);
}

void ZavSessionClient::EnterPending(int32_t call_id, int32_t sign, const std::string& request) {
  const int32_t limit = retry_limit_, interval = retry_interval_s_;
  if (limit == 0 || interval == 0 || request.empty()) return;
  const std::string sid = SessionId();
  std::lock_guard<std::mutex> lock(pending_mutex_);
  auto& entry = pending_[call_id];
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
      if (e.last_send_time == 0 || e.last_send_time > now) {
        e.last_send_time = now;
        continue;
      }
      if (now >= e.last_send_time + e.retry_interval) {
        due = it;
        break;
      }
    }
    if (due == pending_.end()) return false;
    CidInfo& e = *due->second;
    ++e.retries;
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
    if (!RetransmissionPass()) clock_->SleepFor(kRetransmissionIdle, stopping_);
  }
}

void ZavSessionClient::KeepAliveLoop() {
  while (!Stopping()) {
    if (!clock_->SleepFor(kKeepAliveLead, stopping_)) break;
    if (SessionId().empty()) continue;
    SendKeepAlive();
    clock_->SleepFor(std::chrono::seconds(keepalive_interval_s_.load()), stopping_);
  }
}

// --- Server selection ---------------------------------------------------------------------

void ZavSessionClient::SetUserServer(const std::string& address) {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  preferred_ = ParseDottedIpv4(address) ? address : std::string();
}

void ZavSessionClient::SetUserServerOnly(bool only) {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  preferred_only_ = only;
}

std::string ZavSessionClient::UserServer() const {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  return preferred_;
}

std::string ZavSessionClient::CurrentServer() const {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  return current_server_;
}

std::string ZavSessionClient::LocalAddress() {
  return sotp::LocalAddress();
}
std::string ZavSessionClient::LookUpAddress(const std::string& host) {
  return sotp::LookUpAddress(host);
}

ProbeResults ZavSessionClient::ProbeResultsSnapshot() const {
  std::lock_guard<std::mutex> lock(results_mutex_);
  return results_;
}

std::vector<std::string> ZavSessionClient::AttemptLog() const {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  return attempts_;
}

void ZavSessionClient::RunEchoSender() {
  {
    std::lock_guard<std::mutex> lock(results_mutex_);
    results_.clear();
  }
  SendEchoProbes();
}

void ZavSessionClient::SendEchoProbes() {
  if (probe_fd_ < 0) return;
  for (const std::string& entry : options_.servers) {
    if (Stopping()) return;
    in_addr address{};
    if (!ParseDottedIpv4(entry, &address) && !ParseDottedIpv4(sotp::LookUpAddress(entry), &address)) continue;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = address;
    to.sin_port = htons(static_cast<uint16_t>(options_.echo_port));
    const std::string probe = EchoProbeDatagram(clock_->TickMs());
    sendto(probe_fd_, probe.data(), probe.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
}

void ZavSessionClient::EchoReceiverLoop() {
  unsigned char buffer[32];
  while (!Stopping()) {
    pollfd p{probe_fd_, POLLIN, 0};
    const int ready = poll(&p, 1, kPollSliceMs);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    const ssize_t n =
        recvfrom(probe_fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNREFUSED) continue;
      return;
    }
    uint32_t sent_tick = 0;
    // recvfrom cuts longer datagrams to the buffer; a cut one is longer than 14 bytes anyway.
    if (!ReadEchoAnswer(buffer, static_cast<size_t>(n), &sent_tick)) continue;
    const uint32_t rtt = clock_->TickMs() - sent_tick;
    std::lock_guard<std::mutex> lock(results_mutex_);
    results_.emplace(rtt, DottedText(from.sin_addr));
  }
}

void ZavSessionClient::StartConnectProbes() {
  {
    std::lock_guard<std::mutex> lock(selection_mutex_);
    candidates_.clear();
  }
  for (const std::string& entry : options_.servers) {
    transient_->Spawn([this, entry] { ConnectProbe(entry); });
  }
}

void ZavSessionClient::ConnectProbe(const std::string& entry) {
  in_addr address{};
  if (!ParseDottedIpv4(entry, &address) && !ParseDottedIpv4(sotp::LookUpAddress(entry), &address)) return;
  const std::string dotted = DottedText(address);
  if (IsExcludedAddress(dotted, options_.excluded_prefix) || Stopping()) return;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = address;
  to.sin_port = htons(static_cast<uint16_t>(options_.port));
  const uint32_t start = clock_->TickMs();
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  if (!connected && errno == EINPROGRESS) {
    // Wait as long as the system takes, but give up when the client is destroyed.
    while (!Stopping()) {
      pollfd p{fd, POLLOUT, 0};
      const int ready = poll(&p, 1, kPollSliceMs);
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        break;
      }
    }
  }
  const uint32_t elapsed = clock_->TickMs() - start;
  close(fd);
  if (connected && !Stopping()) {
    std::lock_guard<std::mutex> lock(results_mutex_);
    results_.emplace(elapsed, dotted);
  }
}

void ZavSessionClient::RequestConnectionTask() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  if (Stopping() || client_state_ == kClientStopped) return;
  if (task_running_) {
    task_requested_ = true;  // the running task starts another when it ends
    return;
  }
  task_running_ = true;
  if (!transient_->Spawn([this] { ConnectionTask(); })) task_running_ = false;
}

void ZavSessionClient::ConnectionTask() {
  for (;;) {
    uint32_t wait_ms = 0;
    {
      std::lock_guard<std::mutex> lock(task_mutex_);
      const uint32_t now = clock_->TickMs();
      const auto spacing = static_cast<uint32_t>(options_.task_spacing.count());
      if (task_started_once_ && now - last_task_start_ < spacing)
        wait_ms = spacing - (now - last_task_start_);
      last_task_start_ = now + wait_ms;
      task_started_once_ = true;
    }
    if (wait_ms > 0) clock_->SleepFor(std::chrono::milliseconds(wait_ms), stopping_);

    if (!Stopping() && client_state_ != kClientStopped) {
      bool lost = false;
      std::string preferred;
      bool only;
      {
        std::lock_guard<std::mutex> lock(selection_mutex_);
        preferred = preferred_;
        only = preferred_only_;
      }
      {
        std::lock_guard<std::mutex> results_lock(results_mutex_);
        if (!results_.empty()) {
          std::vector<std::string> list = CandidatesFrom(results_, preferred, only);
          results_.clear();
          std::lock_guard<std::mutex> lock(selection_mutex_);
          candidates_ = std::move(list);
        }
      }
      while (!Stopping() && client_state_ != kClientStopped) {
        std::string target;
        bool last_attempt = false;
        {
          std::lock_guard<std::mutex> lock(selection_mutex_);
          if (!candidates_.empty()) {
            target = candidates_.front();
            candidates_.erase(candidates_.begin());
          }
        }
        if (target.empty()) {
          target = sotp::LookUpAddress(options_.fallback_server);
          RunEchoSender();
          StartConnectProbes();
          std::lock_guard<std::mutex> results_lock(results_mutex_);
          if (!results_.empty()) {
            std::vector<std::string> list = CandidatesFrom(results_, std::string(), false);
            results_.clear();
            std::lock_guard<std::mutex> lock(selection_mutex_);
            candidates_ = std::move(list);
            target = candidates_.front();  // stays in the list: tried again next
          } else {
            last_attempt = true;
          }
        }
        {
          std::lock_guard<std::mutex> lock(selection_mutex_);
          if (preferred_only_ && !preferred_.empty()) target = preferred_;
          current_server_ = target;
          attempts_.push_back(target);
        }
        // A fresh socket for every attempt: one whose connect failed is not reused.
        CloseStream();
        const bool connected = OpenStream() && ConnectTo(target, options_.port);
        if (connected) {
          if (client_state_ == kClientStopped) {
            CloseStream();  // halted while the connect was under way
          } else {
            SendOpenRequest();
          }
          break;
        }
        if (last_attempt) {
          CloseStream();
          lost = true;
          break;
        }
      }
      if (lost) ConnectionLost(0);
    }

    std::lock_guard<std::mutex> lock(task_mutex_);
    if (task_requested_ && !Stopping() && client_state_ != kClientStopped) {
      task_requested_ = false;
      continue;  // another task was asked for meanwhile: run it on this thread
    }
    task_requested_ = false;
    task_running_ = false;
    return;
  }
}

}  // namespace sotp

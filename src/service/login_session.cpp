/*
 * Implements the login session as two cooperating parts. The first is state under mutex_ that
 * Start, Receive, ConnectionLost and Stopped move between connecting, open, login sent and
 * reconnecting. The second is an event bus whose Publish delivers each SessionEvent to every
 * listener while holding listeners_mutex_. SessionSubscription ties a listener's lifetime to an id
 * that Unsubscribe removes. The LoginLink is always called with mutex_ released.
 */
#include "service/login_session.h"

#include <algorithm>
#include <utility>

#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"

namespace service {
namespace {

constexpr char kNoticeCaption[] = "提示";
constexpr char kErrorCaption[] = "错误";

}  // namespace

// A login reply without a result field counts as success; a call item of any other sign never
// does.
bool IsSuccessfulLogin(const sotp::CPPSotp2& message) {
  return message.IsCallItem() && message.SignOf() == sotp::kSignLogin &&
         (!message.CarriesResult() || message.ResultCode() == sotp::kResultOk);
}

std::string LoginResultText(int32_t code, const std::string& service_text) {
  switch (code) {
    case sotp::kResultAlreadyLoggedIn:
      return "此帐号已登录！";
    case sotp::kResultWrongPassword:
      return "用户名或密码错误！";
    case sotp::kResultAccountLocked:
      return "您登录的用户已被锁定！";
    case sotp::kResultError:
      return service_text.empty() ? "服务器错误！" : service_text;
    default:
      return std::string();
  }
}

bool MayRetryAfter(int32_t code) {
  return code == sotp::kResultAlreadyLoggedIn || code == sotp::kResultWrongPassword ||
         code == sotp::kResultAccountLocked;
}

// --- Subscriptions ----------------------------------------------------------------------------

SessionSubscription::SessionSubscription(SessionSubscription&& other) noexcept
    : session_(std::exchange(other.session_, nullptr)), id_(std::exchange(other.id_, 0)) {}

// Drops this subscription's own listener before taking over the other's; the other is left with a
// null session, so its destructor does nothing.
SessionSubscription& SessionSubscription::operator=(SessionSubscription&& other) noexcept {
  if (this != &other) {
    Reset();
    session_ = std::exchange(other.session_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void SessionSubscription::Reset() {
  // Unsubscribe takes the listeners' lock, so this waits for any delivery under way to finish.
  if (session_) session_->Unsubscribe(id_);
  session_ = nullptr;
  id_ = 0;
}

SessionSubscription LoginSession::Subscribe(Listener listener) {
  std::lock_guard<std::mutex> lock(listeners_mutex_);
  // Ids start at 1, so the 0 of an empty subscription never matches a listener.
  const uint64_t id = next_id_++;
  listeners_.emplace_back(id, std::move(listener));
  return SessionSubscription(this, id);
}

void LoginSession::Unsubscribe(uint64_t id) {
  std::lock_guard<std::mutex> lock(listeners_mutex_);
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [id](const auto& entry) { return entry.first == id; }),
                   listeners_.end());
}

void LoginSession::Publish(const SessionEvent& event) {
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    // Other threads are not matched here and wait below for the running delivery to end.
    if (delivering_ == std::this_thread::get_id()) {
      pending_.push_back(event);  // taking the listeners' lock again would deadlock
      return;
    }
  }
  std::lock_guard<std::mutex> lock(listeners_mutex_);
  {
    std::lock_guard<std::mutex> pending_lock(pending_mutex_);
    delivering_ = std::this_thread::get_id();
  }
  // Example: a listener's send fails during LoggedIn; the ConnectionLost it raises is queued and
  // reaches the listeners only after every one of them has seen LoggedIn.
  std::vector<SessionEvent> batch{event};
  while (!batch.empty()) {
    for (const SessionEvent& e : batch)
      for (const auto& [id, listener] : listeners_) listener(e);
    std::lock_guard<std::mutex> pending_lock(pending_mutex_);
    batch = std::exchange(pending_, {});
    // delivering_ is cleared under the same lock that queued events take, so an event queued by
    // this thread is never left behind.
    if (batch.empty()) delivering_ = std::thread::id();
  }
}

// --- The session's life -----------------------------------------------------------------------

LoginSession::LoginSession(LoginLink& link) : link_(link) {}

void LoginSession::Start(Credentials credentials) {
  bool send_now;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Credentials are replaced even while a login is under way, so later re-logins use the newest
    // ones.
    credentials_ = credentials;
    // With a login under way on this session, its reply answers this start as well.
    send_now = session_open_ && !login_sent_;
    if (send_now) login_sent_ = true;
  }
  // The link is called without the lock: a failing send reports a lost connection back here.
  if (send_now) {
    link_.SendLogin(credentials);
  } else {
    link_.Connect();
  }
}

bool LoginSession::Receive(const sotp::CPPSotp2& message) {
  // An open reply marks the session open; login_sent_ is set before sending, so a Start racing
  // with it does not send a second login.
  if (message.CarriesResult() && message.IsOpenItem()) {
    std::optional<Credentials> login;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      session_open_ = true;
      login_sent_ = credentials_.has_value();
      login = credentials_;
    }
    if (!login) return false;  // no login started: whoever opened the session logs in
    link_.SendLogin(*login);
    return true;
  }
  if (!message.IsCallItem()) return false;
  switch (message.SignOf()) {
    case sotp::kSignLogin: {
      if (IsSuccessfulLogin(message)) {
        logged_in_ = true;
        bool back;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // reconnecting_ is cleared only here and in Stopped, so Reconnected is published once
          // per lost connection.
          back = std::exchange(reconnecting_, false);
        }
        if (back) Publish(Reconnected{});
        Publish(service::LoggedIn{});
        break;
      }
      const int32_t code = message.ResultCode();
      // A service error gets the service's message text and the error caption; every other code
      // gets the notice caption and a fixed text or none.
      LoginRefused refused{
          code,
          LoginResultText(
              code, code == sotp::kResultError ? message.ReadText(sotp::wire::kMessage) : std::string()),
          code == sotp::kResultError ? kErrorCaption : kNoticeCaption};
      link_.Stop();  // no pushes and no re-login until a new login starts
      Publish(refused);
      break;
    }
    // The window that tells the user stops the client and ends the program.
    case sotp::kSignKicked:
      Publish(LoggedInElsewhere{});
      break;
    case sotp::kSignOfflineOrder:
      Publish(OfflineOrder{message.ReadText(sotp::wire::kReason)});
      break;
    case sotp::kSignServiceNotice:
      Publish(ServiceNotice{message.ReadText(sotp::wire::kTitle), message.ReadText(sotp::wire::kContent)});
      break;
    default:
      break;
  }
  // Call items other than the open reply are never consumed, so the handlers see login replies and
  // pushes too.
  return false;
}

void LoginSession::ConnectionLost() {
  // logged_in_ is atomic and is cleared before the lock is taken, so LoggedIn reads false at once.
  logged_in_ = false;
  bool newly_lost;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clearing these makes the next open reply send the login again.
    session_open_ = false;
    login_sent_ = false;
    // Told once per loss, and only while a login is wanted: the client reconnects for it.
    newly_lost = credentials_.has_value() && !reconnecting_;
    // A second loss report before any successful login publishes nothing.
    if (newly_lost) reconnecting_ = true;
  }
  if (newly_lost) Publish(service::ConnectionLost{});
}

void LoginSession::AllServersFailed() {
  bool wanted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wanted = credentials_.has_value();
  }
  // Nothing is published once logged in, nor after Stopped has forgotten the credentials.
  if (wanted && !logged_in_.load()) Publish(service::ServersUnreachable{});
}

void LoginSession::Stopped() {
  logged_in_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  credentials_.reset();
  session_open_ = false;
  login_sent_ = false;
  reconnecting_ = false;
}

std::string LoginSession::Password() {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, since Start may replace the credentials from another
  // thread.
  return credentials_ ? credentials_->password : std::string();
}

}  // namespace service

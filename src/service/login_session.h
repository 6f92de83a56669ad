#pragma once
// LoginSession: the one owner of the login session's life. It keeps the credentials captured when a
// login starts, sends the login whenever a session opens (the first login and every re-login after
// a reconnection), decides whether a login succeeded, words the result for the user, and tells the
// windows what happened to the session: logged in, login refused, logged in elsewhere, ordered
// offline, a service notice, the connection lost and the session back after it. Windows subscribe and receive
// each event as a typed value on the dispatch thread; they post it on to their own thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace sotp {
class CPPSotp2;
}

namespace service {

// What a login sends; captured when the login starts and used for every re-login.
struct Credentials {
  std::string account;
  std::string password;
  std::string machine;  // machine identifier of this installation
};

// --- Events of the session -----------------------------------------------------------------
struct LoggedIn {};
struct LoginRefused {
  int32_t code = 0;
  std::string text;     // what the user is told; empty when nothing is shown for the code
  std::string caption;  // caption of that message
};
struct LoggedInElsewhere {};
struct OfflineOrder {
  std::string reason;
};
struct ServiceNotice {
  std::string title;
  std::string content;
};
// The connection of a started login broke; the client reconnects and logs in again by itself.
struct ConnectionLost {};
// The session is back after a lost connection: delivered just before the re-login's LoggedIn.
struct Reconnected {};
// A wanted login found no server that took the connection; the client goes on trying.
struct ServersUnreachable {};
using SessionEvent = std::variant<LoggedIn, LoginRefused, LoggedInElsewhere, OfflineOrder, ServiceNotice,
                                  ConnectionLost, Reconnected, ServersUnreachable>;

// The one test of a successful login: a login reply (sign 1) whose result code is 0 or absent.
bool IsSuccessfulLogin(const sotp::CPPSotp2& message);
// The message of a refused login: the texts of codes 10, 11 and 12, the service's own text of -1
// (or a fallback when it sent none); empty for any other code.
std::string LoginResultText(int32_t code, const std::string& service_text);
// The refusals after which the user may try again with other credentials (10, 11, 12).
bool MayRetryAfter(int32_t code);

// What the login session needs of the connection.
class LoginLink {
 public:
  virtual ~LoginLink() = default;
  // Starts connecting when there is no connection.
  virtual void Connect() = 0;
  // Sends the login call; false when it could not be sent.
  virtual bool SendLogin(const Credentials& credentials) = 0;
  // Ends the session for good: no reconnection until the next login starts.
  virtual void Stop() = 0;
};

class LoginSession;

// Receives session events until it is reset or destroyed. Destroy it before the session.
class SessionSubscription {
 public:
  SessionSubscription() = default;
  SessionSubscription(SessionSubscription&& other) noexcept;
  SessionSubscription& operator=(SessionSubscription&& other) noexcept;
  ~SessionSubscription() { Reset(); }
  // No event is delivered once it returns (it waits for a delivery under way). Never call it from
  // inside a delivery.
  void Reset();

 private:
  friend class LoginSession;
  SessionSubscription(LoginSession* session, uint64_t id) : session_(session), id_(id) {}
  LoginSession* session_ = nullptr;
  uint64_t id_ = 0;
};

class LoginSession {
 public:
  using Listener = std::function<void(const SessionEvent& event)>;

  explicit LoginSession(LoginLink& link);
  LoginSession(const LoginSession&) = delete;
  LoginSession& operator=(const LoginSession&) = delete;

  // Starts a login with these credentials, kept for every re-login: sends it at once when a
  // session is open and no login went out on it yet, else connects and sends it when the
  // session opens.
  void Start(Credentials credentials);

  // Every received message, on the dispatch thread, after the profile of a successful login has
  // been stored and before the response handlers. True when it answered the message itself (an
  // open reply answered with the login): the handlers then do not see it.
  bool Receive(const sotp::CPPSotp2& message);
  // The connection broke: no longer logged in; the next session that opens logs in again.
  void ConnectionLost();
  // Every server refused or ignored the connection: told at once, while a login is wanted.
  void AllServersFailed();
  // The client was stopped: no longer logged in, and the credentials are forgotten.
  void Stopped();

  bool LoggedIn() const { return logged_in_.load(); }
  // The password of the login under way or held (empty when none): web pages that know the user
  // by it get it in their address.
  std::string Password();

  // Events in subscription order, on the dispatch thread (ConnectionLost on whichever thread found
  // the connection broken); the listener hands them to its own thread and must not subscribe or
  // unsubscribe from inside a delivery. An event raised from inside a delivery (a listener's call
  // whose send fails) is delivered after it.
  [[nodiscard]] SessionSubscription Subscribe(Listener listener);

 private:
  friend class SessionSubscription;
  void Unsubscribe(uint64_t id);
  void Publish(const SessionEvent& event);

  LoginLink& link_;
  std::atomic<bool> logged_in_{false};

  std::mutex mutex_;  // the fields below
  std::optional<Credentials> credentials_;
  bool session_open_ = false;  // an open reply came on the current connection
  bool login_sent_ = false;    // a login went out on the current session
  bool reconnecting_ = false;  // the connection of a started login broke; no login since

  std::mutex listeners_mutex_;         // held while a delivery runs
  std::mutex pending_mutex_;           // the two fields below
  std::thread::id delivering_;         // the thread running a delivery, if any
  std::vector<SessionEvent> pending_;  // raised from inside that delivery
  std::vector<std::pair<uint64_t, Listener>> listeners_;
  uint64_t next_id_ = 1;
};

}  // namespace service

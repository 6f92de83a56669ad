/*
 * Runs the "login" command. It checks the options and builds a session aimed at one host, then
 * attaches a LoginWaiter to a ZavBaseClient and starts the session with the account's credentials.
 * The command then blocks until the login's response arrives or the timeout passes. LoginWaiter's
 * mutex-guarded result is the only state that the client's handler callback and the waiting
 * command share. The client is halted and the waiter is detached before the waiter, a local, goes
 * out of scope.
 */
#include "login_check.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "deployment/settings.h"
#include "service/zav_base_client.h"
#include "sotp/vocabulary.h"

namespace freightctl {
namespace {

// Waits for the response to the login call.
class LoginWaiter : public sotp::ZavClientHandler {
 public:
  void ResponseArrived(const sotp::CPPSotp2& message) override {
    // Other traffic is ignored; only a call item signed as the login sets the result.
    if (!message.IsCallItem() || message.SignOf() != sotp::kSignLogin) return;
    std::lock_guard lock(mutex_);
    result_ = message.ResultCode();
    arrived_.notify_all();
  }
  std::optional<int> WaitFor(std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and a response that came before the wait began; on
    // timeout result_ stays empty.
    arrived_.wait_for(lock, timeout, [&] { return result_.has_value(); });
    return result_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<int> result_;
};

std::string Option(const std::map<std::string, std::string>& options, const std::string& key,
                   const std::string& fallback = "") {
  auto it = options.find(key);
  return it == options.end() ? fallback : it->second;
}

}  // namespace

int RunLoginCheckCommand(const std::string& command, const std::map<std::string, std::string>& options,
                         std::ostream& out, std::ostream& err) {
  if (command != "login") return -1;
  const std::string account = Option(options, "account");
  int port = 0, timeout = 0;
  try {
    // A port or timeout that is not a number sets port to 0, so the check below reports bad
    // options; e.g. --timeout abc ends in exit code 2.
    port = std::stoi(Option(options, "port", "8010"));
    timeout = std::stoi(Option(options, "timeout", "10"));
  } catch (const std::exception&) {
    port = 0;
  }
  // An empty account, a port outside 1..65535 or a timeout of zero or less all give the usage line
  // and exit code 2.
  if (account.empty() || port <= 0 || port > 65535 || timeout <= 0) {
    err << "freightctl: login needs --account A --password P [--host H] [--port N] [--timeout SECONDS]\n";
    return 2;
  }
  sotp::SessionOptions session;
  session.servers = {Option(options, "host", "127.0.0.1")};
  // The fallback is the same host, so the session is given no other address.
  session.fallback_server = session.servers.front();
  session.port = port;
  session.transport_key = deployment::Current().transport_key;
  session.probe_at_start = false;
  session.task_spacing = std::chrono::milliseconds(200);

  LoginWaiter waiter;
  service::ZavBaseClient client(session);
  client.SetAppName(service::kApplicationName);
  client.RegisterHandler(&waiter);
  client.BeginConnecting();
  client.Session().Start({account, Option(options, "password"), "freightctl"});
  const std::optional<int> result = waiter.WaitFor(std::chrono::seconds(timeout));
  // The client is halted before the waiter is unregistered, so the stack-held waiter is detached
  // only after the client stops.
  client.Halt();
  client.UnregisterHandler(&waiter);
  if (!result) {
    err << "freightctl: no answer to the login from " << session.servers.front() << ":" << port << "\n";
    return 1;
  }
  out << "login result " << *result << "\n";
  // Any result other than kResultOk is still printed, and the command exits 1.
  return *result == sotp::kResultOk ? 0 : 1;
}

}  // namespace freightctl

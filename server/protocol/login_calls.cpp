// Logins: the password is checked on the hashing thread once the guessing brake lets the answer
// go out, and the answer is sent from the loop.
#include <iostream>

#include "bus/live_subjects.h"
#include "protocol/protocol_handler.h"
#include "protocol/reply_params.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"

namespace freightd {
namespace {

constexpr char kTooManyLogins[] = "登录尝试过于频繁，请稍后再试";

}  // namespace

void ProtocolHandler::SendCallResult(const std::shared_ptr<Connection>& c, int32_t call_id, int32_t sign,
                                     int32_t result, const sotp::zavParameterMap& params) {
  Send(c, sotp::ComposeCallResponse(result, call_id, sign, params));
}

void ProtocolHandler::Login(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m) {
  const std::string name = m.ReadText(sotp::wire::kAccount);
  const auto at = guesses_.Admit(name, c->peer, std::chrono::steady_clock::now());
  if (!at) {
    Reply(c, m, sotp::kResultError, MessageParam(kTooManyLogins));
    return;
  }
  // An unknown account is checked against the dummy hash: it costs the same work as a known one.
  StoredPassword stored = store_.PasswordOf(name).value_or(dummy_password_);
  auto timer = std::make_shared<asio::steady_timer>(io_, *at);
  auto pending = std::make_shared<PendingLogin>(c->peer);
  pending->delay = timer;
  s.pending_login = pending;
  std::weak_ptr<Connection> weak = c;
  timer->async_wait([this, timer, weak, pending, session_id = s.id, call_id = m.CallIdOf(), sign = m.SignOf(),
                     name, stored = std::move(stored),
                     password = m.ReadText(sotp::wire::kPassword)](asio::error_code error) {
    if (error || pending->settled) return;
    asio::post(hashing_, [this, weak, pending, session_id, call_id, sign, name, stored, password] {
      // A session that ended while its login waited (a client that gave up, or the login deadline
      // in a burst of logins longer than it) costs no hash: hashes of the gone would otherwise
      // crowd out those of the sessions still waiting.
      if (pending->settled) return;
      const PasswordCost& cost = config_.protocol.password_cost;
      PasswordCheck check = PasswordCheck::kWrong;
      std::string rehashed;
      try {
        check = CheckPassword(stored, password, cost);
        if (check == PasswordCheck::kRightButOutdated) rehashed = HashPassword(password, cost);
      } catch (const std::exception& e) {
        std::cerr << "freightd: the password of " << name << " could not be checked: " << e.what() << "\n";
        check = PasswordCheck::kWrong;
      }
      asio::post(io_, [this, weak, pending, session_id, call_id, sign, name, check, rehashed] {
        FinishLogin(weak, pending, session_id, call_id, sign, name, check, rehashed);
      });
    });
  });
}

void ProtocolHandler::AbandonLogin(Session& s) {
  if (!s.pending_login) return;
  if (!s.pending_login->settled.exchange(true)) guesses_.Abandoned(s.pending_login->address);
  if (auto delay = s.pending_login->delay.lock()) delay->cancel();
  s.pending_login.reset();
}

void ProtocolHandler::FinishLogin(const std::weak_ptr<Connection>& weak,
                                  const std::shared_ptr<PendingLogin>& pending, const std::string& session_id,
                                  int32_t call_id, int32_t sign, const std::string& name, PasswordCheck check,
                                  const std::string& rehashed) {
  if (!rehashed.empty()) store_.SetPassword(name, rehashed);
  if (pending->settled.exchange(true)) return;  // its session ended first: nothing was counted
  auto c = weak.lock();
  const bool right = check != PasswordCheck::kWrong;
  guesses_.Answered(name, pending->address, right, std::chrono::steady_clock::now());
  if (!c || c->closed) return;
  Session* found = SessionOf(c, session_id);
  if (found == nullptr) return;  // the session ended while the password was checked
  Session& s = *found;
  if (s.pending_login == pending) s.pending_login.reset();
  auto account = right ? store_.FindAccount(name) : std::nullopt;
  if (!account) {
    SendCallResult(c, call_id, sign, sotp::kResultWrongPassword);
    return;
  }
  if (account->locked) {
    SendCallResult(c, call_id, sign, sotp::kResultAccountLocked);
    return;
  }
  if (!account->refusal.empty()) {
    SendCallResult(c, call_id, sign, sotp::kResultError, MessageParam(account->refusal));
    return;
  }
  std::vector<Session*> older;
  for (auto& [id, other] : sessions_)
    if (&other != &s && other.user_id == account->user_id) older.push_back(&other);
  // Its sessions on the other nodes sharing the store count too.
  if (account->single_session && (!older.empty() || registry_.LoggedInOnLiveNode(account->user_id, s.id))) {
    SendCallResult(c, call_id, sign, sotp::kResultAlreadyLoggedIn);
    return;
  }
  // The account moves to this session: its older sessions, on this node and on every node of the
  // bus, are told and logged out.
  s.user_id = account->user_id;
  s.account = account->account;
  live_.Update(s);
  RecordSession(s);
  EndOtherSessions(account->account, s.id);
  if (bus_publish_) bus_publish_(AccountKickSubject(account->account, s.id), {});
  SendCallResult(c, call_id, sign, sotp::kResultOk, OwnProfileParams(*account, c->peer));
}

}  // namespace freightd

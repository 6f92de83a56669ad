#pragma once
// A bare SOTP session over a real TCP socket, for tests and benches that must send what the client
// never sends (huge or hostile requests, junk) or connect from a chosen loopback address (any of
// 127.0.0.0/8 is this machine). Calls are composed by hand, without the client's request limit;
// answers are read with a deadline.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>

#include "deployment/settings.h"
#include "loopback_connect.h"
#include "sotp/frame.h"
#include "sotp/message.h"
#include "sotp/parameter.h"
#include "sotp/vocabulary.h"

namespace testsupport {

class RawSotpSession {
 public:
  RawSotpSession() : key_(deployment::Current().transport_key), reader_(key_) {}
  // Takes over a connected socket (from ConnectFrom); the session is not opened yet.
  explicit RawSotpSession(int fd) : RawSotpSession() { fd_ = fd; }
  ~RawSotpSession() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawSotpSession(const RawSotpSession&) = delete;
  RawSotpSession& operator=(const RawSotpSession&) = delete;

  int fd() const { return fd_; }
  const std::string& SessionId() const { return session_id_; }

  // Connects from `source` to the service on 127.0.0.1 and opens a session.
  bool Open(uint16_t port, const char* source = "127.0.0.1", int receive_buffer = 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ConnectFrom(source, port, receive_buffer);
    return fd_ >= 0 && OpenSession();
  }

  // Opens a session on the connection already made.
  bool OpenSession(std::chrono::milliseconds within = std::chrono::seconds(10)) {
    if (!SendText("OPEN SOTP/2.0\nCid: " + std::to_string(++last_cid_) + "\nApp: Rozozedar\n")) return false;
    const auto deadline = Clock::now() + within;
    for (;;) {
      auto reply = Next(Left(deadline));
      if (!reply) return false;
      if (reply->IsOpenItem()) {
        session_id_ = reply->SessionIdOf();
        return !session_id_.empty();
      }
    }
  }

  // A keep-alive message: complete, parsed, and harmless.
  bool Active() {
    return SendText("ACTIVE SOTP/2.0\nCid: " + std::to_string(++last_cid_) + "\nSid: " + session_id_ + "\n");
  }

  // Sends a call; returns its call id (0 when it could not be sent).
  int32_t Send(int32_t sign, const std::string& operation, const sotp::zavParameterMap& params) {
    const int32_t cid = ++last_cid_;
    const std::string text = "CALL SOTP/2.0\nSid: " + session_id_ + "\nCid: " + std::to_string(cid) +
                             "\nSign: " + std::to_string(sign) + "\nApi: " + operation + "\n" +
                             sotp::BuildParamBlockOf(params);
    return SendText(text) ? cid : 0;
  }

  // The answer to call `cid`, skipping pushes and other answers; nullopt past the deadline or
  // when the connection ends.
  std::optional<sotp::CPPSotp2> Answer(int32_t cid, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    for (;;) {
      auto message = Next(Left(deadline));
      if (!message) return std::nullopt;
      if (message->IsCallItem() && message->CallIdOf() == cid) return message;
    }
  }

  std::optional<sotp::CPPSotp2> Call(int32_t sign, const std::string& operation,
                                     const sotp::zavParameterMap& params,
                                     std::chrono::milliseconds within = std::chrono::seconds(10)) {
    const int32_t cid = Send(sign, operation, params);
    if (cid == 0) return std::nullopt;
    return Answer(cid, within);
  }

  // The login's result code; nothing when no answer came.
  std::optional<int32_t> LogIn(const std::string& account, const std::string& password,
                               std::chrono::milliseconds within = std::chrono::seconds(10)) {
    auto answer = Call(sotp::kSignLogin, "AccRegister", Login(account, password), within);
    if (!answer) return std::nullopt;
    return answer->ResultCode();
  }

  static sotp::zavParameterMap Params(std::initializer_list<sotp::zavParameter> list) {
    sotp::zavParameterMap map;
    for (const auto& p : list) map.Insert(p);
    return map;
  }

  static sotp::zavParameterMap Login(const std::string& account, const std::string& password) {
    return Params(
        {sotp::zavParameter::Text("Account", account), sotp::zavParameter::Text("Password", password)});
  }

  bool SendText(const std::string& plaintext) {
    const std::string frame = sotp::EncodeFrame(plaintext, key_);
    size_t sent = 0;
    while (sent < frame.size()) {
      const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // The next message, or nothing when none came within the time or the connection ended.
  std::optional<sotp::CPPSotp2> Next(std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    std::string plaintext;
    char buffer[16384];
    for (;;) {
      const auto status = reader_.Next(&plaintext);
      if (status == sotp::FrameReader::Status::kMessage) {
        sotp::CPPSotp2 m;
        if (m.Parse(plaintext)) return m;
        continue;
      }
      if (status == sotp::FrameReader::Status::kBroken) return std::nullopt;
      if (status == sotp::FrameReader::Status::kDropped) continue;
      const auto left = Left(deadline);
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return std::nullopt;
      if (n > 0) reader_.Feed(buffer, static_cast<size_t>(n));
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  static std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  }

  std::string key_;
  sotp::FrameReader reader_;
  int fd_ = -1;
  std::string session_id_;
  int32_t last_cid_ = 0;
};

}  // namespace testsupport

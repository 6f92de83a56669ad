#pragma once
// A bare SOTP session over a real TCP socket, for tests that must send what the client never
// sends (huge or hostile requests) or connect from a chosen loopback address (127.0.0.2). Calls
// are composed by hand, without the client's request limit; answers are read with a deadline.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "deployment/settings.h"
#include "sotp/call_table.h"
#include "sotp/frame.h"
#include "sotp/message.h"
#include "sotp/parameter.h"

namespace testsupport {

class RawSotpSession {
 public:
  RawSotpSession() : key_(deployment::Current().transport_key), reader_(key_) {}
  ~RawSotpSession() {
    if (fd_ >= 0) close(fd_);
  }
  RawSotpSession(const RawSotpSession&) = delete;
  RawSotpSession& operator=(const RawSotpSession&) = delete;

  // Connects from `source` (any 127.x.y.z) to the service on 127.0.0.1 and opens a session.
  bool Open(uint16_t port, const char* source = "127.0.0.1") {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
    if (!SendText("OPEN SOTP/2.0\nCid: 1\nApp: Rozozedar\n")) return false;
    auto reply = Next(std::chrono::seconds(10));
    if (!reply || !reply->IsOpenItem()) return false;
    session_id_ = reply->SessionIdOf();
    return !session_id_.empty();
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
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      auto message = Next(left);
      if (!message) return std::nullopt;
      if (message->IsCallItem() && message->CallIdOf() == cid) return message;
    }
  }

  std::optional<sotp::CPPSotp2> Call(int32_t sign, const std::string& operation, const sotp::zavParameterMap& params,
                                     std::chrono::milliseconds within = std::chrono::seconds(10)) {
    const int32_t cid = Send(sign, operation, params);
    if (cid == 0) return std::nullopt;
    return Answer(cid, within);
  }

  static sotp::zavParameterMap Login(const std::string& account, const std::string& password) {
    sotp::zavParameterMap p;
    p.Insert(sotp::zavParameter::Text("Account", account));
    p.Insert(sotp::zavParameter::Text("Password", password));
    return p;
  }

 private:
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

  std::optional<sotp::CPPSotp2> Next(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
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
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      reader_.Feed(buffer, static_cast<size_t>(n));
    }
  }

  std::string key_;
  sotp::FrameReader reader_;
  int fd_ = -1;
  std::string session_id_;
  int32_t last_cid_ = 1;
};

}  // namespace testsupport

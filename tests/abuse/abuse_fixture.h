#pragma once
// A real freightd on loopback for the abuse tests, with limits small enough that each attack
// shows its rule within a second or two, and raw clients that can pose as different peers
// (any address of 127.0.0.0/8 is this machine).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "deployment/settings.h"
#include "freight_service.h"
#include "sotp/call_table.h"
#include "sotp/frame.h"
#include "sotp/message.h"
#include "sotp/parameter.h"
#include "sotp/vocabulary.h"
#include "support/loopback_service.h"

namespace abuse {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A TCP connection from `source` (an address of 127.0.0.0/8) to the port on 127.0.0.1; -1 when
// the connection could not be made. `receive_buffer` > 0 shrinks the socket's receive buffer.
inline int ConnectFrom(const char* source, uint16_t port, int receive_buffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the peer ends the connection (end of stream or reset) within the time; what it
// sends meanwhile is read and dropped.
inline bool ClosedWithin(int fd, Clock::duration limit) {
  const auto until = Clock::now() + limit;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
  }
}

// A raw SOTP client on one connection.
class RawSession {
 public:
  explicit RawSession(int fd) : fd_(fd), key_(deployment::Current().transport_key), reader_(key_) {}
  ~RawSession() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawSession(const RawSession&) = delete;
  RawSession& operator=(const RawSession&) = delete;
  int fd() const { return fd_; }

  void SendPlain(const std::string& plaintext) {
    const std::string frame = sotp::EncodeFrame(plaintext, key_);
    ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
  }
  void Call(int32_t sign, const std::string& operation,
            std::initializer_list<sotp::zavParameter> params = {}) {
    sotp::zavParameterMap map;
    for (const auto& p : params) map.Insert(p);
    SendPlain(table_.BuildCallRequestWith(++call_id_, sign, operation, map));
  }
  // The next message, or nothing when none came within the time or the connection ended.
  std::optional<sotp::CPPSotp2> Next(Clock::duration limit = 5s) {
    const auto until = Clock::now() + limit;
    std::string plaintext;
    for (;;) {
      const auto status = reader_.Next(&plaintext);
      if (status == sotp::FrameReader::Status::kMessage) {
        sotp::CPPSotp2 m;
        if (m.Parse(plaintext)) return m;
        continue;
      }
      if (status == sotp::FrameReader::Status::kBroken) return std::nullopt;
      if (status == sotp::FrameReader::Status::kDropped) continue;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[8192];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return std::nullopt;
      if (n > 0) reader_.Feed(buffer, static_cast<size_t>(n));
    }
  }
  // The next answer to a call of this sign (pushes in between are skipped).
  std::optional<sotp::CPPSotp2> AnswerTo(int32_t sign, Clock::duration limit = 5s) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      auto m = Next(until - Clock::now());
      if (!m) return std::nullopt;
      if (m->SignOf() == sign && m->CallIdOf() != 0) return m;
    }
    return std::nullopt;
  }
  bool Open(Clock::duration limit = 5s) {
    SendPlain(table_.BuildSessionRequest(sotp::kSessionOpen, "Rozozedar", ++call_id_));
    for (;;) {
      const auto m = Next(limit);
      if (!m) return false;
      if (m->IsOpenItem()) {
        table_.SetSessionId(m->SessionIdOf());
        return !m->SessionIdOf().empty();
      }
    }
  }
  // The login's result code; nothing when no answer came.
  std::optional<int32_t> Login(const std::string& account, const std::string& password) {
    Call(sotp::kSignLogin, "AccRegister",
         {sotp::zavParameter::Text("Account", account), sotp::zavParameter::Text("Password", password)});
    auto answer = AnswerTo(sotp::kSignLogin);
    if (!answer) return std::nullopt;
    return answer->ResultCode();
  }
  // A keep-alive message: complete, parsed, and harmless.
  void Active() {
    SendPlain(table_.BuildSessionRequest(sotp::kSessionActive, table_.SessionId(), ++call_id_));
  }

 private:
  int fd_;
  std::string key_;
  sotp::FrameReader reader_;
  sotp::SotpCallTable2 table_;
  int32_t call_id_ = 0;
};

// Sends raw HTTP from `source` and gives back the status code of the answer (0: none came
// within the time).
inline int HttpStatusFrom(const char* source, uint16_t port, const std::string& request,
                          Clock::duration limit = 5s) {
  const int fd = ConnectFrom(source, port);
  if (fd < 0) return 0;
  size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string answer;
  const auto until = Clock::now() + limit;
  char buffer[4096];
  while (answer.find("\r\n") == std::string::npos && Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(left, 1))) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

inline std::string GetRequest(const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// A crash-report upload of one file of `size` bytes.
inline std::string ReportUpload(size_t size) {
  const std::string boundary = "xBOUNDARYx";
  const std::string body = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"UserName\"\r\n\r\nabuser\r\n--" +
                           boundary +
                           "\r\nContent-Disposition: form-data; name=\"dump\"; filename=\"x.dmp\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n" +
                           std::string(size, 'M') + "\r\n--" + boundary + "--\r\n";
  return "POST /report.ashx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
         "multipart/form-data; boundary=" +
         boundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A freightd with small limits; each test changes what it needs before Start().
class AbuseTest : public ::testing::Test {
 protected:
  AbuseTest() {
    config = testsupport::LoopbackServiceConfig();
    config.notices_per_city = 40;
    auto& c = config.limits.connections;
    c.max_connections = 64;
    c.max_connections_per_address = 8;
    c.login_deadline = 30s;
    c.idle_timeout = 60s;
    c.sweep_interval = 100ms;
    c.accept_pause = 100ms;
    config.limits.http.workers = 8;
    config.limits.http.max_connections_per_address = 4;
  }
  void TearDown() override {
    if (service) service->Stop();
  }
  void Start() {
    service = std::make_unique<freightd::FreightService>(config);
    ports = service->Start();
  }
  // A session from `source` that has opened and logged in as the demo account.
  std::unique_ptr<RawSession> LoggedIn(const char* source, int receive_buffer = 0) {
    auto s = std::make_unique<RawSession>(ConnectFrom(source, ports.tcp, receive_buffer));
    if (s->fd() < 0 || !s->Open() || s->Login("demo", "demo") != std::optional<int32_t>(0)) return nullptr;
    return s;
  }

  freightd::ServiceConfig config;
  std::unique_ptr<freightd::FreightService> service;
  freightd::ListeningPorts ports;
};

}  // namespace abuse

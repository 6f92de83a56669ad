#pragma once
// A real freightd on loopback for the abuse tests, with limits small enough that each attack
// shows its rule within a second or two, and raw clients that can pose as different peers
// (any address of 127.0.0.0/8 is this machine).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "freight_service.h"
#include "sotp/vocabulary.h"
#include "support/loopback_service.h"
#include "support/raw_sotp_session.h"

namespace abuse {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testsupport::ConnectFrom;
using testsupport::RawSotpSession;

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

// Sends raw HTTP from `source` and gives back the status code of the answer (0: none came
// within the time). Sending stops where freightd stops taking bytes; `taken` gets how many it took.
inline int HttpStatusFrom(const char* source, uint16_t port, const std::string& request,
                          Clock::duration limit = 5s, size_t* taken = nullptr) {
  const int fd = ConnectFrom(source, port);
  if (fd < 0) return 0;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
  const timeval send_limit{static_cast<time_t>(std::max<int64_t>(seconds, 1)), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
  size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  if (taken) *taken = sent;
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

inline const std::string kReportBoundary = "xBOUNDARYx";

// The form of a crash-report upload of one file of `size` bytes.
inline std::string ReportForm(size_t size) {
  const std::string& boundary = kReportBoundary;
  return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"UserName\"\r\n\r\nabuser\r\n--" +
         boundary +
         "\r\nContent-Disposition: form-data; name=\"dump\"; filename=\"x.dmp\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\n" +
         std::string(size, 'M') + "\r\n--" + boundary + "--\r\n";
}

// The request line and headers of an upload whose body has `length` bytes, or comes in chunks
// when no length is given.
inline std::string ReportHead(std::optional<size_t> length) {
  return "POST /report.ashx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
         "multipart/form-data; boundary=" +
         kReportBoundary + "\r\n" +
         (length ? "Content-Length: " + std::to_string(*length) : std::string("Transfer-Encoding: chunked")) +
         "\r\n\r\n";
}

// A crash-report upload of one file of `size` bytes.
inline std::string ReportUpload(size_t size) {
  const std::string body = ReportForm(size);
  return ReportHead(body.size()) + body;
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
  std::unique_ptr<RawSotpSession> LoggedIn(const char* source, int receive_buffer = 0) {
    auto s = std::make_unique<RawSotpSession>();
    if (!s->Open(ports.tcp, source, receive_buffer) || s->LogIn("demo", "demo") != std::optional<int32_t>(0))
      return nullptr;
    return s;
  }

  freightd::ServiceConfig config;
  std::unique_ptr<freightd::FreightService> service;
  freightd::ListeningPorts ports;
};

}  // namespace abuse

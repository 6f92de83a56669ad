/*
 * Loopback HTTP peers for the crash tests. RecordingPeer and TricklingPeer each bind a free
 * loopback port and serve connections one at a time on their own thread until the destructor shuts
 * the listener down, which makes accept4 fail and ends the thread. RecordingPeer keeps each
 * request under a mutex and answers 200 OK. TricklingPeer drips a never-ending answer. ClosedPort
 * only holds a bound port that nothing accepts on.
 */
#include "recording_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace crash_test {
namespace {

// Port 0 in the zeroed address lets the system pick a free port, which getsockname reads back into
// *port; any failure aborts the whole test process.
int BoundSocket(uint16_t* port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::abort();
  }
  *port = ntohs(address.sin_port);
  return s;
}

// The announced body length, once the head is complete; -1 before.
long BodyLength(const std::string& raw, size_t* head_end) {
  // head_end points past the blank line. For example, "Content-Length: 12" in the head yields 12,
  // and the 16 skips the field name. A head without that field counts as an empty body.
  const size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return -1;
  *head_end = end + 4;
  const size_t field = raw.find("Content-Length: ");
  if (field == std::string::npos || field > end) return 0;
  return std::strtol(raw.c_str() + field + 16, nullptr, 10);
}

}  // namespace

RecordingPeer::RecordingPeer() {
  listener_ = BoundSocket(&port_);
  ::listen(listener_, 8);
  thread_ = std::thread([this] { Serve(); });
}

RecordingPeer::~RecordingPeer() {
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

std::vector<RecordedRequest> RecordingPeer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RecordingPeer::Serve() {
  for (;;) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;  // shut down
    Record(connection);
    ::close(connection);
  }
}

void RecordingPeer::Record(int connection) {
  RecordedRequest request;
  char buffer[4096];
  for (;;) {
    size_t head_end = 0;
    const long body = BodyLength(request.raw, &head_end);
    // The request is complete once the raw bytes reach head end plus body length, for example a
    // 100-byte head and a 12-byte body need 112 bytes.
    if (body >= 0 && request.raw.size() >= head_end + static_cast<size_t>(body)) {
      request.complete = true;
      {
        // Recorded before the answer: the answer ends the client's wait, and a test may then look.
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
      }
      static constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
      (void)!::write(connection, kAnswer, sizeof kAnswer - 1);
      return;
    }
    pollfd wait{connection, POLLIN, 0};
    // A peer silent for 10 seconds, or one that closes, is recorded below with complete still
    // false.
    if (::poll(&wait, 1, 10000) <= 0) break;
    const ssize_t n = ::read(connection, buffer, sizeof buffer);
    if (n <= 0) break;
    request.raw.append(buffer, static_cast<size_t>(n));
  }
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

// In the body: port_ is initialised after socket_, and would overwrite what BoundSocket wrote.
ClosedPort::ClosedPort() {
  socket_ = BoundSocket(&port_);
}

ClosedPort::~ClosedPort() {
  ::close(socket_);
}

TricklingPeer::TricklingPeer() {
  listener_ = BoundSocket(&port_);
  ::listen(listener_, 8);
  thread_ = std::thread([this] { Serve(); });
}

TricklingPeer::~TricklingPeer() {
  // Set before the shutdown so a connection still being trickled is left within one poll timeout.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

void TricklingPeer::Serve() {
  // The announced million-byte body is never finished. While the client is silent, one byte goes
  // out per 1-second poll timeout: first the head, then 'x'.
  static constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
  while (!stopping_) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;  // shut down
    size_t sent = 0;
    char buffer[4096];
    while (!stopping_) {
      pollfd wait{connection, POLLIN, 0};
      if (::poll(&wait, 1, 1000) > 0) {
        if (::read(connection, buffer, sizeof buffer) <= 0) break;  // the client went away
        continue;
      }
      const char byte = sent < sizeof kAnswer - 1 ? kAnswer[sent] : 'x';
      if (::write(connection, &byte, 1) != 1) break;
      ++sent;
    }
    ::close(connection);
  }
}

}  // namespace crash_test

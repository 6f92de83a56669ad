/*
 * Replaces httplib's handling of an accepted socket. Each socket is counted against its peer
 * address and served through a DeadlineStream, whose every wait polls against one deadline per
 * request; it is then shut down and closed. The task queue installed in the constructor bounds the
 * connections waiting for a worker. A connection it sheds runs with the thread-local shedding flag
 * set, so it is closed unserved. The admission counts are shared by every worker thread and
 * guarded by admission_mutex_.
 */
#include "net/guarded_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include "net/bounded_task_queue.h"

namespace freightd {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready for `events` or the time point passes.
bool WaitReady(int sock, short events, Clock::time_point until) {
  for (;;) {
    // The time left is worked out anew on each pass, so a retry after EINTR waits only what
    // remains, not the full span again.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{sock, events, 0};
    // poll takes its timeout as an int of milliseconds, hence the clamp.
    const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, std::numeric_limits<int>::max())));
    // A hangup or error counts as ready, so the caller's recv or send reports it at once rather
    // than waiting out the deadline.
    if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    if (n == 0) return false;
    // Only EINTR is retried; any other poll failure counts as not ready.
    if (errno != EINTR) return false;
  }
}

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  // With a family other than IPv4 or IPv6 the zeroed text leaves ip empty and port unchanged.
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// The socket as httplib reads and writes it, with every wait bounded by the request's deadline.
class DeadlineStream final : public httplib::Stream {
 public:
  explicit DeadlineStream(int sock) : sock_(sock) {}
  // The next request's deadline. Bytes received ahead (a pipelined request) are kept.
  void StartRequest(Clock::time_point deadline) { deadline_ = deadline; }
  bool HasReceivedAhead() const { return buffered_ < filled_; }

  // Bytes already received can be read without touching the socket.
  bool is_readable() const override { return buffered_ < filled_ || WaitReady(sock_, POLLIN, deadline_); }
  bool is_writable() const override { return WaitReady(sock_, POLLOUT, deadline_); }

  ssize_t read(char* ptr, size_t size) override {
    // The buffer is refilled only once drained; one recv may bring up to 4096 bytes, more than
    // this read asked for.
    if (buffered_ == filled_) {
      if (!WaitReady(sock_, POLLIN, deadline_)) return -1;
      ssize_t n;
      do n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
      while (n < 0 && errno == EINTR);
      // End of stream (0) or an error (negative) is returned as is, and the buffer is left alone.
      if (n <= 0) return n;
      buffered_ = 0;
      filled_ = static_cast<size_t>(n);
    }
    // E.g. 100 bytes received and a read of 30: 30 are copied, buffered_ becomes 30, and the next
    // read continues from there.
    const size_t taken = std::min(size, filled_ - buffered_);
    std::memcpy(ptr, buffer_.data() + buffered_, taken);
    buffered_ += taken;
    return static_cast<ssize_t>(taken);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!WaitReady(sock_, POLLOUT, deadline_)) return -1;
    ssize_t n;
    // MSG_NOSIGNAL stops a peer that has gone from raising SIGPIPE; send may take fewer bytes than
    // asked, and that count is returned.
    do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // If the address cannot be read, ip and port keep what the caller gave.
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      AddressOf(address, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      AddressOf(address, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  int sock_;
  Clock::time_point deadline_;
  std::array<char, 4096> buffer_{};
  size_t buffered_ = 0, filled_ = 0;  // read position and end of the bytes received ahead
};

// Set while a connection shed from the full waiting line is handled: it is closed unserved.
thread_local bool shedding = false;

std::string PeerAddress(int sock) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  std::string ip;
  int port = 0;
  AddressOf(address, ip, port);
  return ip;
}

}  // namespace

GuardedHttpServer::GuardedHttpServer(const HttpLimits& limits)
    : limits_(limits), admission_(limits.max_connections_per_address, std::numeric_limits<size_t>::max()) {
  new_task_queue = [limits] {
    return new BoundedTaskQueue(limits.workers, limits.max_waiting_connections,
                                [](BoundedTaskQueue::Task task) {
                                  // The shed task runs on the thread that enqueued the newer one;
                                  // while the flag is set, the socket handling reached through it
                                  // only closes the socket.
                                  shedding = true;
                                  task();
                                  shedding = false;
                                });
  };
}

// listen on the socket that already listens sets its backlog to accept_queue.
bool GuardedHttpServer::WidenAcceptQueue() {
  return ::listen(svr_sock_, limits_.accept_queue) == 0;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
  if (shedding) {
    ::close(sock);
    return false;
  }
  const std::string peer = PeerAddress(sock);
  bool admitted = false;
  // A socket whose peer address cannot be read is never admitted and is closed without an answer.
  if (!peer.empty()) {
    std::lock_guard lock(admission_mutex_);
    admitted = admission_.Admit(peer) == AddressAdmission::Verdict::kAdmitted;
  }
  const bool served = admitted && ServeRequests(sock);
  // Only an admitted connection is released, under the same mutex, so the count for its address
  // returns to what it was.
  if (admitted) {
    std::lock_guard lock(admission_mutex_);
    admission_.Release(peer);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

bool GuardedHttpServer::ServeRequests(socket_t sock) {
  bool served = false;
  DeadlineStream stream(sock);
  // Serves at most keep_alive_max_count_ requests and stops once the server's socket has been
  // invalidated.
  for (size_t count = keep_alive_max_count_; count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
    // The first request's deadline runs from the accept; a later one's from its first byte.
    if (served && !stream.HasReceivedAhead() &&
        !WaitReady(sock, POLLIN, Clock::now() + limits_.keep_alive_idle))
      break;
    // Each request gets its own deadline; pipelined bytes already read stay buffered.
    stream.StartRequest(Clock::now() + limits_.request_deadline);
    bool connection_closed = false;
    // Passing count == 1 tells httplib this is the last request allowed on the connection.
    served = process_request(stream, count == 1, connection_closed, nullptr);
    if (!served || connection_closed) break;
  }
  return served;
}

}  // namespace freightd

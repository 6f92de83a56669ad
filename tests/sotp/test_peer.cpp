/*
 * A loopback TCP server for tests. The constructor binds and listens, then an accept thread polls
 * the listening socket and starts one reader thread per accepted connection. Each reader feeds its
 * bytes to a FrameReader, records every deciphered message in received_, marks its connection as
 * current_ and sends back whatever the script returns. Send, SendRaw and CloseCurrent act only on
 * current_, so they reach a connection only after it has delivered a message. mutex_ guards the
 * shared lists, current_ and the script, and each connection's send_mutex keeps script replies and
 * test sends from interleaving on the wire.
 */
#include "test_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "sotp/frame.h"

namespace sotp::testing {

// Shared by its reader thread, connections_ and current_; send_mutex serialises whole writes so
// one frame is never split by another sender's bytes.
struct TestPeer::Connection {
  int fd = -1;
  std::mutex send_mutex;
};

TestPeer::TestPeer(std::string key, std::string address, int port) : key_(std::move(key)) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  // With port 0 the kernel picks the port, and getsockname below reads back the one chosen.
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_fd_, 64) != 0) {
    throw std::runtime_error("test peer cannot listen on " + address + ":" + std::to_string(port));
  }
  socklen_t size = sizeof a;
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &size);
  port_ = ntohs(a.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The order matters: stopping and joining the acceptor first means no reader is added later,
// shutdown makes each blocked recv return 0 so the readers exit, and descriptors are closed only
// after every reader has been joined.
TestPeer::~TestPeer() {
  stop_ = true;
  acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : connections_) shutdown(c->fd, SHUT_RDWR);
  }
  for (auto& t : readers_) t.join();
  for (auto& c : connections_) close(c->fd);
  close(listen_fd_);
}

void TestPeer::SetScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
}

std::vector<std::string> TestPeer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

size_t TestPeer::ReceivedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_.size();
}

void TestPeer::AcceptLoop() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 20 ms timeout lets the loop recheck stop_, so the destructor waits about that long at
    // most.
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    ++accepted_;
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.push_back(c);
    readers_.emplace_back([this, c] { ReadLoop(c); });
  }
}

void TestPeer::ReadLoop(std::shared_ptr<Connection> c) {
  FrameReader reader(key_);
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(c->fd, buffer, sizeof buffer, 0);
    // Zero means the other side closed and a negative value an error; either ends this reader and
    // leaves current_ as it was.
    if (n <= 0) return;
    reader.Feed(buffer, static_cast<size_t>(n));
    std::string plain;
    FrameReader::Status s;
    // Drains every complete frame already buffered before the next recv; kNeedMore means only a
    // partial frame is left.
    while ((s = reader.Next(&plain)) != FrameReader::Status::kNeedMore) {
      // A broken stream ends this reader, but the connection stays in connections_ until the
      // destructor.
      if (s == FrameReader::Status::kBroken) return;
      if (s != FrameReader::Status::kMessage) continue;
      CPPSotp2 request;
      request.Parse(plain);
      Script script;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(plain);
        // The connection that last delivered a message becomes the target of Send, SendRaw and
        // CloseCurrent.
        current_ = c;
        // Copied under the lock so the script runs without holding mutex_, while SetScript can
        // replace it meanwhile.
        script = script_;
      }
      if (!script) continue;
      for (const std::string& reply : script(request)) {
        const std::string frame = EncodeFrame(reply, key_);
        std::lock_guard<std::mutex> lock(c->send_mutex);
        send(c->fd, frame.data(), frame.size(), MSG_NOSIGNAL);
      }
    }
  }
}

bool TestPeer::Send(const std::string& plaintext) {
  return SendRaw(EncodeFrame(plaintext, key_));
}

bool TestPeer::SendRaw(const std::string& bytes) {
  std::shared_ptr<Connection> c;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    c = current_;
  }
  // False before any connection has delivered a message, or after CloseCurrent.
  if (!c) return false;
  std::lock_guard<std::mutex> lock(c->send_mutex);
  // True only if a single send takes the whole buffer; MSG_NOSIGNAL makes writing to a closed
  // socket fail with an error instead of raising SIGPIPE.
  return send(c->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void TestPeer::CloseCurrent() {
  std::lock_guard<std::mutex> lock(mutex_);
  // shutdown rather than close: the reader still owns the descriptor, sees end of stream and
  // returns, and the destructor closes it.
  if (current_) shutdown(current_->fd, SHUT_RDWR);
  current_.reset();
}

// Binding to port 0 obtains a free port, and closing it without listening leaves connects refused
// unless something else takes the port meanwhile.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  close(fd);  // bound but never listening, then released: connects are refused
  return ntohs(a.sin_port);
}

}  // namespace sotp::testing

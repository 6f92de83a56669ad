/*
 * Implements the transport socket: opening a TCP stream, a connect that can be abandoned and that
 * starts a receive thread for the connection, framed sends, and closing. OpenStream must come
 * before ConnectTo. Ownership of the descriptor moves through owner_: while a connect or receive
 * thread holds it, that thread closes the descriptor itself once the socket is closed under it;
 * otherwise CloseStream closes it. The receive thread deciphers frames into a bounded queue that
 * TakeReceived drains. It raises ConnectionLost only when the client had not already closed the
 * descriptor.
 */
#include "sotp/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "sotp/frame.h"
#include "sotp/net_address.h"

namespace sotp {
namespace {

// The connect wait runs in slices of this length, so a closed socket or ConnectAbandoned is
// noticed within about 50 ms.
constexpr int kConnectPollMs = 50;
constexpr size_t kReadChunk = 64 * 1024;
constexpr int kBrokenStreamError = EPROTO;
constexpr int kFloodError = ENOBUFS;

}  // namespace

CCESocket::CCESocket(std::string transport_key) : key_(std::move(transport_key)) {}

CCESocket::~CCESocket() {
  StopReceiving();
}

bool CCESocket::OpenStream() {
  std::lock_guard<std::mutex> lock(fd_mutex_);
  // Only one descriptor exists at a time: a second OpenStream before CloseStream is refused.
  if (fd_ >= 0) {
    last_error_ = kErrAccess;
    return false;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    last_error_ = errno;
    return false;
  }
  // With l_onoff 0 lingering is off, so close returns at once.
  linger off{};
  off.l_onoff = 0;
  off.l_linger = 0;
  if (setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0) {
    last_error_ = errno;
    close(fd);
    return false;
  }
  {
    // A new socket starts with an empty queue and a fresh peak, so nothing from an earlier
    // connection is delivered or counted.
    std::lock_guard<std::mutex> queue_lock(queue_mutex_);
    queue_.clear();
    queued_bytes_ = 0;
    peak_ = ReceiveQueuePeak{};
  }
  fd_ = fd;
  owner_ = Owner::kNone;
  state_ = kSocketCreated;
  return true;
}

bool CCESocket::ConnectTo(const std::string& host_text, int port) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(fd_mutex_);
    if (fd_ < 0) {
      last_error_ = kErrNotSocket;
      return false;
    }
    if (state_ == kSocketConnected) {
      last_error_ = kErrIsConnected;
      return false;
    }
    if (port < 0 || port > 65535) {
      last_error_ = kErrInvalid;
      return false;
    }
    // owner_ stays kConnect for the whole attempt, so a concurrent ConnectTo is refused and
    // CloseStream leaves this descriptor to this thread.
    if (owner_ != Owner::kNone) {  // another thread is connecting this socket
      last_error_ = EALREADY;
      return false;
    }
    fd = fd_;
    owner_ = Owner::kConnect;
  }
  // The receive thread of an earlier connection has ended or is ending.
  JoinReceiver();

  // If the socket is unchanged, ownership is handed back and the socket stays open in state 2. If
  // it was closed meanwhile, CloseStream skipped the close, so this thread must do it.
  auto give_up = [&](int error) {
    last_error_ = error;
    std::lock_guard<std::mutex> lock(fd_mutex_);
    if (fd_ == fd) {
      owner_ = Owner::kNone;
    } else {
      CloseFd(fd);  // closed meanwhile: the descriptor is ours to release
    }
    return false;
  };

  const std::string host = host_text.substr(0, 256);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // A dotted address is used as is; otherwise the lookup result must itself parse as dotted IPv4.
  if (!ParseDottedIpv4(host, &address.sin_addr)) {
    const std::string looked_up = LookUpAddress(host);
    if (looked_up.empty() || !ParseDottedIpv4(looked_up, &address.sin_addr)) return give_up(EHOSTUNREACH);
  }

  // Connect without blocking and poll, so that closing the socket ends the wait.
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // A non-blocking connect normally reports EINPROGRESS; any other error, such as a refusal, fails
  // at once.
  if (result != 0 && errno != EINPROGRESS) return give_up(errno);
  while (result != 0) {
    bool replaced;
    {
      std::lock_guard<std::mutex> lock(fd_mutex_);
      replaced = fd_ != fd;
    }
    if (replaced) return give_up(kErrNotSocket);  // give_up takes the lock itself
    if (ConnectAbandoned()) return give_up(ECANCELED);
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, kConnectPollMs);
    // A poll interrupted by a signal simply waits another round.
    if (ready < 0 && errno != EINTR) return give_up(errno);
    if (ready > 0) {
      int error = 0;
      socklen_t size = sizeof error;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return give_up(errno);
      if (error != 0) return give_up(error);
      result = 0;
    }
  }
  // Blocking mode is restored so that recv in the receive loop and send in SendFrame wait rather
  // than fail with EAGAIN.
  fcntl(fd, F_SETFL, flags);

  // thread_mutex_ guards receiver_ against a concurrent JoinReceiver. The descriptor is checked
  // again because CloseStream may have run after the wait ended.
  std::lock_guard<std::mutex> thread_lock(thread_mutex_);
  std::lock_guard<std::mutex> lock(fd_mutex_);
  if (fd_ != fd) {
    CloseFd(fd);
    last_error_ = kErrNotSocket;
    return false;
  }
  peer_ = DottedText(address.sin_addr) + ":" + std::to_string(port);
  // From here the receive thread closes the descriptor when it ends.
  owner_ = Owner::kReceiver;
  state_ = kSocketConnected;
  loop_state_ = kLoopRunning;
  receiver_ = std::thread([this, fd] { ReceiveLoop(fd); });
  return true;
}

int CCESocket::SendFrame(const char* data, int length) {
  if (state_ < kSocketConnected) {
    last_error_ = kErrNotConnected;
    return -1;
  }
  if (!data || length <= 0) {
    last_error_ = kErrFault;
    return -1;
  }
  // The frame is sized for the cipher text, so every message fits.
  const std::string frame = EncodeFrame(std::string_view(data, static_cast<size_t>(length)), key_);
  // An empty encoding sends nothing and returns 0 rather than -1.
  if (frame.empty()) return 0;

  // Held across the whole send loop, so frames from several threads never interleave and CloseFd
  // waits for the send to finish.
  std::lock_guard<std::mutex> send_lock(send_mutex_);
  int fd;
  {
    std::lock_guard<std::mutex> lock(fd_mutex_);
    fd = state_ == kSocketConnected ? fd_ : -1;
  }
  if (fd < 0) {
    last_error_ = kErrNotConnected;
    return -1;
  }
  size_t sent = 0;
  while (sent < frame.size()) {
    // MSG_NOSIGNAL turns a broken peer into an EPIPE error instead of a SIGPIPE signal.
    const ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      last_error_ = errno;
      return -1;
    }
    sent += static_cast<size_t>(n);
  }
  return static_cast<int>(sent);
}

int CCESocket::CloseStream() {
  int fd;
  Owner owner;
  {
    std::lock_guard<std::mutex> lock(fd_mutex_);
    if (fd_ < 0) return -1;
    state_ = kSocketClosing;
    fd = fd_;
    owner = owner_;
    // Setting fd_ to -1 is how the connect and receive threads learn that the client closed their
    // descriptor.
    fd_ = -1;
    owner_ = Owner::kNone;
    state_ = kSocketNone;
  }
  // shutdown wakes a thread blocked in recv or poll on this descriptor.
  shutdown(fd, SHUT_RDWR);
  // A connecting or receiving thread still uses the descriptor and releases it itself.
  if (owner == Owner::kNone) CloseFd(fd);
  last_error_ = 0;
  return 0;
}

void CCESocket::AbortStream() {
  std::lock_guard<std::mutex> lock(fd_mutex_);
  // fd_ is left set, so the receive loop finds fd_ == fd, clears it and reports the connection
  // lost.
  if (fd_ >= 0 && owner_ == Owner::kReceiver) shutdown(fd_, SHUT_RDWR);
}

std::string CCESocket::PeerAddress() const {
  std::lock_guard<std::mutex> lock(fd_mutex_);
  return peer_;
}

void CCESocket::CloseFd(int fd) {
  // Not while another thread sends on it: the number could be reused by a new socket.
  std::lock_guard<std::mutex> send_lock(send_mutex_);
  close(fd);
}

void CCESocket::ReceiveLoop(int fd) {
  FrameReader reader(key_);
  std::string buffer(kReadChunk, '\0');
  std::string plaintext;
  std::vector<std::string> batch;
  int error = 0;  // 0 when the stream ended cleanly
  while (loop_state_ == kLoopRunning) {
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 is a clean end of stream and leaves error 0.
    if (n <= 0) {
      error = n < 0 ? errno : 0;
      break;
    }
    reader.Feed(buffer.data(), static_cast<size_t>(n));
    // Every message of this read goes to the queue under one lock, with one wake-up.
    bool broken = false;
    // Drains every complete frame in the reader. Dropped frames are skipped; any status other than
    // a message or a dropped frame ends draining for this read.
    for (;;) {
      const FrameReader::Status status = reader.Next(&plaintext);
      if (status == FrameReader::Status::kMessage) {
        batch.push_back(std::move(plaintext));
        plaintext.clear();
      } else if (status != FrameReader::Status::kDropped) {
        broken = status == FrameReader::Status::kBroken;
        break;
      }
    }
    if (!batch.empty()) {
      // Enqueue is all or nothing: a refused batch leaves the queue as it was.
      const bool queued = Enqueue(batch);
      batch.clear();
      queue_ready_.notify_one();
      if (!queued) {
        error = kFloodError;  // a flood: the session drops this connection and opens another
        break;
      }
    }
    if (broken) {
      error = kBrokenStreamError;
      break;
    }
  }

  loop_state_ = kLoopEnding;
  bool lost = false;
  {
    std::lock_guard<std::mutex> lock(fd_mutex_);
    if (fd_ == fd) {  // the client did not close it: the connection broke
      fd_ = -1;
      owner_ = Owner::kNone;
      state_ = kSocketNone;
      last_error_ = error;
      lost = true;
    }
    // Closed by the client: the loop only saw the end of its own close, which leaves no error.
  }
  // The descriptor is closed before ConnectionLost runs. JoinReceiver skips joining from this
  // thread, so the handler may reconnect from here.
  shutdown(fd, SHUT_RDWR);
  CloseFd(fd);
  if (lost) ConnectionLost(0);
  loop_state_ = kLoopStopped;
}

bool CCESocket::Enqueue(std::vector<std::string>& batch) {
  size_t bytes = 0;
  for (const std::string& m : batch) bytes += m.size();
  std::lock_guard<std::mutex> lock(queue_mutex_);
  // For example, with 19,999 messages queued, a batch of 2 gives 20,001, which is more than
  // 20,000, so the whole batch is refused.
  if (queue_.size() + batch.size() > limits_.messages || queued_bytes_ + bytes > limits_.bytes) return false;
  for (std::string& m : batch) queue_.push_back(std::move(m));
  queued_bytes_ += bytes;
  peak_.messages = std::max(peak_.messages, queue_.size());
  peak_.bytes = std::max(peak_.bytes, queued_bytes_);
  return true;
}

void CCESocket::JoinReceiver() {
  std::lock_guard<std::mutex> lock(thread_mutex_);
  // Joining from the receive thread itself would deadlock, so that case returns without joining.
  if (receiver_.joinable() && receiver_.get_id() != std::this_thread::get_id()) receiver_.join();
}

void CCESocket::StopReceiving() {
  CloseStream();
  JoinReceiver();
}

std::optional<std::string> CCESocket::TakeReceived(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(queue_mutex_);
  // wake_ lets WakeReceiver end the wait with no message. Resetting it means one wake ends only
  // one wait.
  queue_ready_.wait_for(lock, timeout, [&] { return !queue_.empty() || wake_; });
  wake_ = false;
  if (queue_.empty()) return std::nullopt;
  std::string message = std::move(queue_.front());
  queue_.pop_front();
  // Keeps queued_bytes_ equal to the plaintext bytes still queued, which the byte bound relies on.
  queued_bytes_ -= message.size();
  return message;
}

void CCESocket::SetReceiveQueueLimits(ReceiveQueueLimits limits) {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  limits_ = limits;
}

ReceiveQueuePeak CCESocket::ReceivedPeak() const {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  return peak_;
}

size_t CCESocket::ReceivedCount() const {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  return queue_.size();
}

void CCESocket::WakeReceiver() {
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    wake_ = true;
  }
  queue_ready_.notify_all();
}

}  // namespace sotp

#pragma once
// CCESocket: the transport socket. One TCP connection carrying frames (frame.h): create, connect,
// send whole frames (serialized by a lock), a receive thread that reassembles and deciphers
// frames into a bounded queue of plaintext messages, and close. A connection that breaks by
// itself raises ConnectionLost on the receive thread; so does a peer that sends faster than the
// queue is emptied, once the queue would pass its bound (the error is then ENOBUFS).
// Errors: the object's own refusals keep these numbers; failures of the system keep errno; a
// clean close, by either side, leaves 0.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sotp {

constexpr int kErrAccess = 10013;        // a socket already exists
constexpr int kErrFault = 10014;         // nothing to send
constexpr int kErrNotSocket = 10038;     // no socket
constexpr int kErrInvalid = 10022;       // port out of range
constexpr int kErrIsConnected = 10056;   // already connected
constexpr int kErrNotConnected = 10057;  // not connected

// The most the receive queue holds. A burst of pushes (a page of notices, a reconnection's
// backlog) stays far below them; only a peer flooding the client reaches them.
constexpr size_t kMaxQueuedMessages = 20'000;
constexpr size_t kMaxQueuedBytes = 16u << 20;

struct ReceiveQueueLimits {
  size_t messages = kMaxQueuedMessages;
  size_t bytes = kMaxQueuedBytes;  // plaintext bytes
};

// The fullest the queue has been since its connection opened.
struct ReceiveQueuePeak {
  size_t messages = 0;
  size_t bytes = 0;
};

enum SocketState : int32_t { kSocketNone = 0, kSocketClosing = 1, kSocketCreated = 2, kSocketConnected = 3 };
enum LoopState : int32_t { kLoopStopped = 0, kLoopEnding = 1, kLoopRunning = 2 };

class CCESocket {
 public:
  explicit CCESocket(std::string transport_key);
  CCESocket(const CCESocket&) = delete;
  CCESocket& operator=(const CCESocket&) = delete;
  virtual ~CCESocket();

  // Opens a TCP socket without lingering and empties the receive queue (state 2).
  bool OpenStream();
  // Connects (blocking, but given up when the socket is closed meanwhile) to a dotted address or
  // the first address of a host name; on success state 3 and the receive thread runs.
  bool ConnectTo(const std::string& host, int port);
  // Enciphers and sends one frame; bytes sent, or -1 (not connected, no data, send error).
  int SendFrame(const char* data, int length);
  // Closes the socket: 0, or -1 when there is none. The receive loop ends without ConnectionLost.
  int CloseStream();
  // Shuts the connection down abruptly (state and error untouched); the receive loop then ends
  // and raises ConnectionLost.
  void AbortStream();

  int32_t State() const { return state_.load(); }
  int32_t ReceiveLoopState() const { return loop_state_.load(); }
  int LastError() const { return last_error_.load(); }
  std::string PeerAddress() const;

  // The receive queue (one consumer): waits up to `timeout` for a message and takes it.
  std::optional<std::string> TakeReceived(std::chrono::milliseconds timeout);
  size_t ReceivedCount() const;
  // Applies from the next message received.
  void SetReceiveQueueLimits(ReceiveQueueLimits limits);
  ReceiveQueuePeak ReceivedPeak() const;
  // Wakes a consumer waiting in TakeReceived.
  void WakeReceiver();

 protected:
  // Raised on the receive thread when the connection ended without the client closing it.
  virtual void ConnectionLost(int) {}
  // Polled while a connect is under way: true gives the attempt up (the owner is shutting down).
  virtual bool ConnectAbandoned() const { return false; }
  // Closes the socket and joins the receive thread; derived destructors call it first, so that
  // ConnectionLost never runs on a half-destroyed object.
  void StopReceiving();
  const std::string& TransportKey() const { return key_; }

 private:
  enum class Owner { kNone, kConnect, kReceiver };
  void ReceiveLoop(int fd);
  void JoinReceiver();
  void CloseFd(int fd);
  // Queues a read's messages at once; false (nothing queued) when they would pass a bound.
  bool Enqueue(std::vector<std::string>& batch);

  const std::string key_;
  mutable std::mutex fd_mutex_;  // fd_, owner_, peer_
  int fd_ = -1;
  Owner owner_ = Owner::kNone;  // who closes the descriptor once it is given up
  std::string peer_;
  std::atomic<int32_t> state_{kSocketNone};
  std::atomic<int32_t> loop_state_{kLoopStopped};
  std::atomic<int> last_error_{0};

  std::mutex send_mutex_;  // one frame at a time on the stream; also guards closing

  std::mutex thread_mutex_;
  std::thread receiver_;

  mutable std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<std::string> queue_;
  size_t queued_bytes_ = 0;
  ReceiveQueueLimits limits_;
  ReceiveQueuePeak peak_;
  bool wake_ = false;
};

}  // namespace sotp

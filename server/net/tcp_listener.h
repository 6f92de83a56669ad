#pragma once
// The SOTP port: accepts connections within the admission limits, reassembles and deciphers
// their frames, queues their output, and closes a connection that breaks a rule (bad frame, too
// fast, too slow to read, silent past its deadline). Runs on the service's event-loop thread;
// what a message means is left to the message handler.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "net/connection.h"
#include "net/connection_rules.h"
#include "net/service_limits.h"

namespace freightd {

class TcpListener {
 public:
  using MessageHandler =
      std::function<void(const std::shared_ptr<Connection>&, const std::string& plaintext)>;
  using CloseHandler = std::function<void(Connection&)>;

  TcpListener(asio::io_context& io, const ConnectionLimits& limits, std::string key,
              MessageHandler on_message, CloseHandler on_close);

  // Binds and listens; returns the port. Throws asio::system_error when it cannot.
  uint16_t Listen(const asio::ip::tcp::endpoint& endpoint);
  void Start();  // accepting and the deadline sweep
  void Stop();   // no more accepting; every connection closed

  void Send(const std::shared_ptr<Connection>& c, const std::string& plaintext);
  void SendFrame(const std::shared_ptr<Connection>& c, const std::shared_ptr<const std::string>& frame);
  void Close(const std::shared_ptr<Connection>& c);

  // A complete message arrived: the idle timer starts again. Bytes alone never restart it.
  void HeardMessage(Connection& c);
  void LoggedIn(Connection& c);
  // The account left the connection: its output budget shrinks, and past it the connection goes
  // (soon after, not within the caller's loop over sessions).
  void LoggedOut(const std::shared_ptr<Connection>& c);

  size_t ConnectionCount() const { return connections_.size(); }
  // Accepts that failed for want of descriptors: while they run out, one per rest, not a spin.
  size_t AcceptsOutOfDescriptors() const { return accepts_out_of_descriptors_.load(); }

 private:
  void Accept();
  void Admit(asio::ip::tcp::socket socket);
  void RestAccepting();
  // Closes up to `count` connections that never logged in, and at most half of them, in the order
  // MakesRoomBefore gives.
  void MakeRoom(size_t count);
  void Read(const std::shared_ptr<Connection>& c);
  bool TakeInput(const std::shared_ptr<Connection>& c, size_t length);
  bool TakeToken(Connection& c);
  void Flush(const std::shared_ptr<Connection>& c);
  void CountBuffered(Connection& c, size_t now_buffered);
  void Sweep();

  asio::io_context& io_;
  ConnectionLimits limits_;
  std::string key_;
  MessageHandler on_message_;
  CloseHandler on_close_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer accept_pause_timer_, sweep_timer_;
  bool stopped_ = false;
  std::atomic<size_t> accepts_out_of_descriptors_{0};  // read from other threads
  uint64_t next_connection_ = 1;
  std::unordered_map<uint64_t, std::shared_ptr<Connection>> connections_;
  AddressAdmission admission_;
  size_t buffered_input_ = 0;  // every connection's partial frames
  // One read buffer for every connection: a connection waits for readiness, not in a read of
  // its own, so an idle connection holds no buffer.
  std::array<char, 16384> read_buffer_{};
};

}  // namespace freightd

#pragma once
// A small service on loopback built from the protocol library: accepts connections, reassembles
// and deciphers frames, parses requests and answers them through a script. Connections that
// never send (connect probes) are accepted and ignored.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "deployment/settings.h"
#include "sotp/message.h"

namespace sotp::testing {

// The transport key every peer of the default deployment shares.
inline const std::string kKey = deployment::Defaults().transport_key;

class TestPeer {
 public:
  // Replies (plaintexts) to one received request; the default answers nothing.
  using Script = std::function<std::vector<std::string>(const CPPSotp2& request)>;

  // Listens on address:port (port 0 picks a free one).
  explicit TestPeer(std::string key, std::string address = "127.0.0.1", int port = 0);
  ~TestPeer();

  int Port() const { return port_; }
  void SetScript(Script script);
  // Requests received so far, as plaintext, in order.
  std::vector<std::string> Received() const;
  size_t ReceivedCount() const;
  // Connections accepted so far, and connections that sent at least one frame.
  int Accepted() const { return accepted_.load(); }
  // Sends a message (framed and enciphered) or raw bytes on the connection that last sent.
  bool Send(const std::string& plaintext);
  bool SendRaw(const std::string& bytes);
  // Closes the connection that last sent.
  void CloseCurrent();

 private:
  struct Connection;
  void AcceptLoop();
  void ReadLoop(std::shared_ptr<Connection> c);

  const std::string key_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  Script script_;
  std::vector<std::string> received_;
  std::vector<std::shared_ptr<Connection>> connections_;
  std::shared_ptr<Connection> current_;
  std::vector<std::thread> readers_;
};

// A free TCP port on 127.0.0.1 that nothing listens on (connects are refused).
int ClosedPort();

}  // namespace sotp::testing

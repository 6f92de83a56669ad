#pragma once
// A loopback HTTP peer that records each request byte for byte: it reads the head, then as many
// body bytes as the head announces (or until the client stops), and answers "200 OK".
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace crash_test {

struct RecordedRequest {
  std::string raw;        // everything received on the connection
  bool complete = false;  // the whole announced body arrived
};

class RecordingPeer {
 public:
  RecordingPeer();
  ~RecordingPeer();
  uint16_t port() const { return port_; }
  // The connections seen so far, each once it has ended.
  std::vector<RecordedRequest> Requests() const;

 private:
  void Serve();
  void Record(int connection);

  int listener_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

// A loopback HTTP peer that reads whatever it is sent and answers one byte a second, for ever.
class TricklingPeer {
 public:
  TricklingPeer();
  ~TricklingPeer();
  uint16_t port() const { return port_; }

 private:
  void Serve();
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// A loopback port on which nothing listens: bound but not listening, so connections are refused
// and no other program takes the port meanwhile.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  uint16_t port() const { return port_; }

 private:
  int socket_ = -1;
  uint16_t port_ = 0;
};

}  // namespace crash_test

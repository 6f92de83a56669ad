#pragma once
// One SOTP connection as the listener holds it: its socket, the partial frame it sent, the frames
// waiting to go out, and where it stands (login, deadlines, message pace).
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "net/connection_rules.h"
#include "sotp/frame.h"

namespace freightd {

struct Connection : std::enable_shared_from_this<Connection> {
  Connection(asio::ip::tcp::socket s, uint64_t number, const std::string& key)
      : socket(std::move(s)), id(number), reader(key) {}
  asio::ip::tcp::socket socket;
  uint64_t id;
  sotp::FrameReader reader;
  size_t buffered_input = 0;  // what the reader holds, as counted in the listener's total
  std::deque<std::shared_ptr<const std::string>> out;  // frames, shared by every recipient
  size_t queued_bytes = 0;
  bool writing = false;
  bool closed = false;
  std::string session_id;
  std::string peer;
  ConnectionPhase phase = ConnectionPhase::kFresh;
  ConnectionTimes times;
  double tokens = 0;
  std::chrono::steady_clock::time_point last_refill;
};

}  // namespace freightd

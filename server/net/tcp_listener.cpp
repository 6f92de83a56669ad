#include "net/tcp_listener.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace freightd {
namespace {

using Clock = std::chrono::steady_clock;

// Frames gathered into one write at most (the kernel takes up to 1,024 pieces in one call).
constexpr size_t kMostFramesPerWrite = 64;

// Errors of accept that mean the process or the system ran out of something: the pending
// connection stays queued, so accepting again at once would spin.
bool OutOfResources(const asio::error_code& error) {
  return error == asio::error::no_descriptors || error == std::errc::too_many_files_open_in_system ||
         error == asio::error::no_buffer_space || error == asio::error::no_memory;
}

}  // namespace

TcpListener::TcpListener(asio::io_context& io, const ConnectionLimits& limits, std::string key,
                         MessageHandler on_message, CloseHandler on_close)
    : io_(io),
      limits_(limits),
      key_(std::move(key)),
      on_message_(std::move(on_message)),
      on_close_(std::move(on_close)),
      acceptor_(io),
      accept_pause_timer_(io),
      sweep_timer_(io),
      admission_(limits.max_connections_per_address, limits.max_connections) {}

uint16_t TcpListener::Listen(const asio::ip::tcp::endpoint& endpoint) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  return acceptor_.local_endpoint().port();
}

void TcpListener::Start() {
  Accept();
  Sweep();
}

void TcpListener::Stop() {
  stopped_ = true;
  asio::error_code ignored;
  acceptor_.close(ignored);
  accept_pause_timer_.cancel();
  sweep_timer_.cancel();
  auto all = connections_;
  for (auto& [id, c] : all) Close(c);
}

void TcpListener::Accept() {
  acceptor_.async_accept([this](asio::error_code error, asio::ip::tcp::socket socket) {
    if (error == asio::error::operation_aborted || stopped_) return;
    if (OutOfResources(error)) {
      ++accepts_out_of_descriptors_;
      // Room for the clients that log in, in one go: the connections queued behind are accepted
      // after the rest, as many as the room made, rather than one per rest.
      MakeRoom(limits_.room_made_when_out_of_descriptors);
      RestAccepting();
      return;
    }
    if (!error) Admit(std::move(socket));
    Accept();
  });
}

void TcpListener::RestAccepting() {
  accept_pause_timer_.expires_after(limits_.accept_pause);
  accept_pause_timer_.async_wait([this](asio::error_code error) {
    if (!error && !stopped_) Accept();
  });
}

void TcpListener::MakeRoom(size_t count) {
  std::vector<std::shared_ptr<Connection>> fresh;
  for (auto& [id, c] : connections_)
    if (c->phase == ConnectionPhase::kFresh) fresh.push_back(c);
  if (fresh.empty()) return;
  // At most half of them: the newest, just accepted from the queue, get the time to speak.
  count = std::min(count, std::max<size_t>(1, fresh.size() / 2));
  std::partial_sort(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(count), fresh.end(),
                    [](const auto& a, const auto& b) { return MakesRoomBefore(a->times, b->times); });
  for (size_t i = 0; i < count; ++i) Close(fresh[i]);
}

void TcpListener::Admit(asio::ip::tcp::socket socket) {
  asio::error_code error;
  const auto remote = socket.remote_endpoint(error);
  if (error) return;  // the peer has gone already; the socket closes with it
  const std::string peer = remote.address().to_string();
  if (admission_.Admit(peer) != AddressAdmission::Verdict::kAdmitted) return;  // refused: closed at once
  socket.set_option(asio::ip::tcp::no_delay(true), error);
  socket.non_blocking(true, error);
  if (limits_.socket_send_buffer_bytes > 0)
    socket.set_option(asio::socket_base::send_buffer_size(limits_.socket_send_buffer_bytes), error);
  auto c = std::make_shared<Connection>(std::move(socket), next_connection_++, key_);
  c->peer = peer;
  c->tokens = 2.0 * limits_.max_messages_per_second;
  c->last_refill = c->times.opened = c->times.last_message = Clock::now();
  connections_[c->id] = c;
  Read(c);
}

void TcpListener::Read(const std::shared_ptr<Connection>& c) {
  c->socket.async_wait(asio::socket_base::wait_read, [this, c](asio::error_code error) {
    if (c->closed) return;
    if (error) {
      Close(c);
      return;
    }
    const size_t length = c->socket.read_some(asio::buffer(read_buffer_), error);
    if (error == asio::error::would_block || error == asio::error::try_again) {
      Read(c);
      return;
    }
    if (error || !TakeInput(c, length)) {
      Close(c);
      return;
    }
    if (!c->closed) Read(c);
  });
}

// Feeds the bytes read into the connection's frame reader and hands every complete message on.
// False when the connection must close.
bool TcpListener::TakeInput(const std::shared_ptr<Connection>& c, size_t length) {
  c->reader.Feed(read_buffer_.data(), length);
  std::string plaintext;
  for (;;) {
    const auto status = c->reader.Next(&plaintext);
    if (status == sotp::FrameReader::Status::kNeedMore) break;
    if (status == sotp::FrameReader::Status::kBroken) return false;
    if (status == sotp::FrameReader::Status::kDropped) continue;
    if (!TakeToken(*c)) return false;
    try {
      on_message_(c, plaintext);
    } catch (const std::exception& e) {
      std::cerr << "freightd: message from " << c->peer << " failed: " << e.what() << "\n";
      return false;
    }
    if (c->closed) return true;
  }
  CountBuffered(*c, c->reader.Buffered());
  return c->reader.Buffered() <= limits_.max_frame_bytes + sotp::kFrameHeaderBytes + 1 &&
         buffered_input_ <= limits_.max_buffered_input_bytes;
}

void TcpListener::CountBuffered(Connection& c, size_t now_buffered) {
  buffered_input_ = buffered_input_ - c.buffered_input + now_buffered;
  c.buffered_input = now_buffered;
}

bool TcpListener::TakeToken(Connection& c) {
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - c.last_refill).count();
  c.last_refill = now;
  const double rate = limits_.max_messages_per_second;
  c.tokens = std::min(2.0 * rate, c.tokens + seconds * rate);
  if (c.tokens < 1.0) return false;
  c.tokens -= 1.0;
  return true;
}

void TcpListener::HeardMessage(Connection& c) {
  c.times.last_message = Clock::now();
}

void TcpListener::LoggedIn(Connection& c) {
  c.phase = ConnectionPhase::kLoggedIn;
}

void TcpListener::LoggedOut(const std::shared_ptr<Connection>& c) {
  if (c->closed || c->phase != ConnectionPhase::kLoggedIn) return;
  c->phase = ConnectionPhase::kLoggedOut;
  if (c->queued_bytes > OutputBudget(c->phase, limits_)) asio::post(io_, [this, c] { Close(c); });
}

void TcpListener::Send(const std::shared_ptr<Connection>& c, const std::string& plaintext) {
  if (c->closed) return;
  auto frame = std::make_shared<const std::string>(sotp::EncodeFrame(plaintext, key_));
  if (frame->empty()) return;
  SendFrame(c, frame);
}

void TcpListener::SendFrame(const std::shared_ptr<Connection>& c,
                            const std::shared_ptr<const std::string>& frame) {
  if (c->closed) return;
  c->queued_bytes += frame->size();
  if (c->queued_bytes > OutputBudget(c->phase, limits_)) {
    // A reader this far behind is dropped; later, as the caller may be walking the sessions.
    c->queued_bytes -= frame->size();
    asio::post(io_, [this, c] { Close(c); });
    return;
  }
  c->out.push_back(frame);
  Flush(c);
}

void TcpListener::Flush(const std::shared_ptr<Connection>& c) {
  if (c->writing || c->out.empty() || c->closed) return;
  c->writing = true;
  // What queued while the previous write was under way goes out in one write.
  const size_t count = std::min(c->out.size(), kMostFramesPerWrite);
  auto written = [this, c, count](asio::error_code error, size_t) {
    c->writing = false;
    if (c->closed) return;
    if (error) {
      Close(c);
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      c->queued_bytes -= c->out.front()->size();
      c->out.pop_front();
    }
    Flush(c);
  };
  if (count == 1) {  // the usual case of a live push: no list of pieces to allocate
    asio::async_write(c->socket, asio::buffer(*c->out.front()), std::move(written));
    return;
  }
  std::vector<asio::const_buffer> buffers;
  buffers.reserve(count);
  for (size_t i = 0; i < count; ++i) buffers.push_back(asio::buffer(*c->out[i]));
  asio::async_write(c->socket, buffers, std::move(written));
}

void TcpListener::Close(const std::shared_ptr<Connection>& c) {
  if (c->closed) return;
  c->closed = true;
  asio::error_code ignored;
  c->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  c->socket.close(ignored);
  CountBuffered(*c, 0);
  admission_.Release(c->peer);
  connections_.erase(c->id);
  on_close_(*c);
}

void TcpListener::Sweep() {
  sweep_timer_.expires_after(limits_.sweep_interval);
  sweep_timer_.async_wait([this](asio::error_code error) {
    if (error) return;
    const auto now = Clock::now();
    std::vector<std::shared_ptr<Connection>> expired;
    for (auto& [id, c] : connections_)
      if (ExpiryOf(c->phase, c->times, now, limits_) != Expiry::kNone) expired.push_back(c);
    for (auto& c : expired) Close(c);
    Sweep();
  });
}

}  // namespace freightd

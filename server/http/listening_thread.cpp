/*
 * Binds an httplib server, runs its listen loop on a thread the caller owns, and later stops the
 * server and joins that thread.
 */
#include "http/listening_thread.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace freightd {

uint16_t BindServer(httplib::Server& server, const std::string& address, uint16_t port,
                    const std::string& what) {
  // Port 0 takes a free port and returns its number; a fixed port gives itself or -1, and any
  // result not above 0 throws.
  const int bound =
      port == 0 ? server.bind_to_any_port(address) : (server.bind_to_port(address, port) ? port : -1);
  if (bound <= 0) throw std::runtime_error("cannot listen for " + what + " on port " + std::to_string(port));
  return static_cast<uint16_t>(bound);
}

void ListenOnThread(httplib::Server& server, std::thread& thread) {
  // Polls every millisecond until the server runs, so requests can follow at once.
  thread = std::thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StopListening(httplib::Server* server, std::thread& thread) {
  // A null server or an unstarted thread is skipped, so Stop before Start, or twice, does nothing.
  if (server) server->stop();
  if (thread.joinable()) thread.join();
}

}  // namespace freightd

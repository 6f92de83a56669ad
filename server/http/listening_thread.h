#pragma once
// An HTTP server of the service on a thread of its own: bound first (so that a port in use fails
// the start), then listening until stopped.
#include <cstdint>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace freightd {

// Binds the server to the address and port (0: a free one); returns the port. Throws
// std::runtime_error naming `what` when it cannot.
uint16_t BindServer(httplib::Server& server, const std::string& address, uint16_t port,
                    const std::string& what);
// Starts listening on `thread` and returns once the server runs.
void ListenOnThread(httplib::Server& server, std::thread& thread);
// Stops the server and joins its thread.
void StopListening(httplib::Server* server, std::thread& thread);

}  // namespace freightd

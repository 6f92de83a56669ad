#pragma once
// An HTTP server that slow clients cannot hold: each request (its headers, its body and the
// answer) must be done within a deadline for the whole of it, not merely per read or write, and
// one peer address may hold only a few connections at a time. The routes and handlers are those
// of httplib::Server; only the handling of an accepted connection differs.
#include <httplib.h>

#include <mutex>

#include "net/connection_rules.h"
#include "net/service_limits.h"

namespace freightd {

class GuardedHttpServer : public httplib::Server {
 public:
  explicit GuardedHttpServer(const HttpLimits& limits);
  // Once bound: the kernel's queue of connections not yet accepted made as long as the limits say.
  // The HTTP library listens with room for 5; a burst of uploads overflowed it while the accepting
  // thread waited for a core, and the connections that did not fit were reset mid-upload, unanswered.
  bool WidenAcceptQueue();

 private:
  bool process_and_close_socket(socket_t sock) override;
  // The connection's requests, one after another, each within its deadline.
  bool ServeRequests(socket_t sock);

  HttpLimits limits_;
  std::mutex admission_mutex_;
  AddressAdmission admission_;
};

}  // namespace freightd

#pragma once
// The loopback admin endpoint that freightctl drives: crash reports, sessions, publishing, pushes,
// the announced release and the popup adverts. Every request carries the token written to the
// data folder's admin.token (readable by its owner only); admin.port names the port.
#include <memory>
#include <string>
#include <thread>

#include "freight_service.h"
#include "http/operator_files.h"
#include "http/service_operations.h"

namespace httplib {
class Server;
}

namespace freightd {

class AdminHttp {
 public:
  AdminHttp(const ServiceConfig& config, ServiceOperations& service, OperatorFiles& files);
  ~AdminHttp();
  AdminHttp(const AdminHttp&) = delete;
  AdminHttp& operator=(const AdminHttp&) = delete;

  // Binds config.admin_port on loopback, writes admin.token and admin.port and starts serving;
  // returns the port. Throws std::runtime_error when it cannot.
  uint16_t Start();
  void Stop();

 private:
  void Route(const std::string& token);

  const ServiceConfig& config_;
  ServiceOperations& service_;
  OperatorFiles& files_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
};

}  // namespace freightd

#pragma once
// The public web endpoints of the client: the update query, popup adverts, the portal and advert
// panel pages, files under /syslog/ and crash report uploads (within a daily quota per address).
#include <memory>
#include <mutex>
#include <thread>

#include "freight_service.h"
#include "http/operator_files.h"
#include "http/report_quota.h"
#include "http/service_operations.h"

namespace httplib {
class Server;
}

namespace freightd {

class PublicHttp {
 public:
  PublicHttp(const ServiceConfig& config, ServiceOperations& service, OperatorFiles& files);
  ~PublicHttp();
  PublicHttp(const PublicHttp&) = delete;
  PublicHttp& operator=(const PublicHttp&) = delete;

  // Binds config.http_port on config.listen_address and starts serving; returns the port.
  // Throws std::runtime_error when the port cannot be bound.
  uint16_t Start();
  void Stop();

 private:
  void Route();

  const ServiceConfig& config_;
  ServiceOperations& service_;
  OperatorFiles& files_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::mutex quota_mutex_;
  ReportQuota report_quota_;
};

}  // namespace freightd

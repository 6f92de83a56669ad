#pragma once
// Inner parts of FreightService: the assembly of the store, the SOTP listener and the sessions'
// protocol, the bus, the demo traffic, the web endpoints and the event loop that runs them.
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include <array>
#include <asio.hpp>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bus/nats_bus.h"
#include "demo/demo_traffic.h"
#include "freight_service.h"
#include "http/admin_http.h"
#include "http/operator_files.h"
#include "http/public_http.h"
#include "http/service_operations.h"
#include "net/tcp_listener.h"
#include "protocol/protocol_handler.h"
#include "session_registry.h"
#include "storage/storage.h"

namespace freightd {

class FreightService::Impl : public ServiceOperations {
 public:
  explicit Impl(ServiceConfig config);
  ~Impl();

  ListeningPorts Start();
  void Stop();
  void Wait();
  void RequestStop();
  size_t SessionCount() const { return protocol_ ? protocol_->SessionCount() : 0; }
  size_t AcceptsOutOfDescriptors() const { return tcp_ ? tcp_->AcceptsOutOfDescriptors() : 0; }
  ListeningPorts ports;

  // What the web endpoints ask (any thread; run on the loop).
  void StoreReports(std::vector<SpooledReport> reports) override;
  std::string ReportsText() override;
  std::optional<CrashReport> ReportNamed(const std::string& name) override;
  bool DeleteReportNamed(const std::string& name) override;
  std::string SessionsText() override;
  int64_t Publish(const OperatorNotice& notice) override;
  int Push(const std::string& account, int32_t sign, const sotp::zavParameterMap& params,
           bool logout) override;

 private:
  // Runs `work` on the event-loop thread and waits for its result.
  template <typename F>
  auto OnLoop(F work) -> decltype(work()) {
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    asio::post(io_, [&task] { task(); });
    return result.get();
  }

  void ReceiveEcho();  // UDP
  void ScheduleHeartbeat();
  void ScheduleReportRetention();  // now, then daily
  Account DefaultPublisher() const;

  ServiceConfig config_;
  std::string key_;
  std::unique_ptr<Storage> store_;
  asio::io_context io_;
  std::unique_ptr<TcpListener> tcp_;
  asio::ip::udp::socket echo_{io_};
  asio::ip::udp::endpoint echo_peer_;
  std::array<uint8_t, 64> echo_buffer_{};
  asio::steady_timer heartbeat_timer_{io_};
  asio::steady_timer retention_timer_{io_};
  std::thread loop_;
  std::vector<int32_t> publishers_;
  std::unique_ptr<SessionRegistry> registry_;
  std::unique_ptr<NatsBus> bus_;  // set when the node shares its live pushes with other nodes
  std::unique_ptr<ProtocolHandler> protocol_;
  std::unique_ptr<DemoTraffic> demo_;

  OperatorFiles files_{config_.data_dir};
  std::unique_ptr<PublicHttp> http_;
  std::unique_ptr<AdminHttp> admin_;

  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  bool stop_requested_ = false;
  bool started_ = false;
};

}  // namespace freightd

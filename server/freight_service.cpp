/*
 * Runs the service behind FreightService. Start opens the store and seeds it if it is fresh, binds
 * the SOTP listener, the UDP echo socket and the public and admin HTTP servers, then runs one
 * event loop on a thread of its own. The store, the session registry and the protocol handler are
 * used from that loop: the HTTP endpoints reach them through OnLoop, and the bus callback posts
 * its messages onto the loop. Timers on the loop keep the node's heartbeat going and prune expired
 * crash reports. Stop tears this down in a fixed order, ending with the bus once the loop has been
 * joined.
 */
#include <iostream>

#include "demo_data.h"
#include "deployment/settings.h"
#include "http/crash_reports.h"
#include "service_impl.h"
#include "storage/open_storage.h"
#include "wall_clock.h"

namespace freightd {

// The same transport key is handed to the TCP listener and to the protocol handler.
FreightService::Impl::Impl(ServiceConfig config) : config_(std::move(config)) {
  key_ = deployment::Current().transport_key;
}

// Stop returns at once if Start never finished or Stop already ran, so destroying a stopped
// service does no second shutdown.
FreightService::Impl::~Impl() {
  Stop();
}

ListeningPorts FreightService::Impl::Start() {
  std::filesystem::create_directories(config_.data_dir);
  store_ = OpenStorage(config_.store, config_.data_dir, config_.limits.wal);
  // Only an empty store is seeded. Otherwise the publisher ids are read back, so a restart on the
  // same data folder keeps its accounts and notices, and the simulation still has publishers.
  if (store_->Empty()) {
    publishers_ =
        SeedDemoData(*store_, config_.seed, config_.notices_per_city, config_.protocol.password_cost);
  } else {
    publishers_ = PublisherIds(*store_);
  }

  const auto address = asio::ip::make_address(config_.listen_address);
  // The callbacks call protocol_, which is created further down. Accepting only begins at
  // tcp_->Start(), after protocol_ exists, so no message or close reaches a null handler.
  tcp_ = std::make_unique<TcpListener>(
      io_, config_.limits.connections, key_,
      [this](const std::shared_ptr<Connection>& c, const std::string& plaintext) {
        protocol_->HandleMessage(c, plaintext);
      },
      [this](Connection& c) {
        // A connection that closes before it logs in has an empty session id and no session to
        // end.
        if (!c.session_id.empty()) protocol_->EndSession(c.session_id);
      });
  // Listen binds now so the bound port is known. With port 0 this is the port the system picked,
  // and the default node name below is built from it.
  ports.tcp = tcp_->Listen(asio::ip::tcp::endpoint(address, config_.port));
  registry_ = std::make_unique<SessionRegistry>(
      *store_, config_.node_name.empty() ? DefaultNodeName(ports.tcp) : config_.node_name, WallClockMs);
  registry_->Join();
  // Reports an earlier version kept as files join those of every node in the store.
  const auto report_files = config_.data_dir / "reports";
  // A failure to move the old report files is only logged, so the service still starts. The files
  // stay where they are, and the next Start tries again.
  try {
    MoveReportFilesToStore(report_files, *store_, registry_->node());
  } catch (const std::exception& e) {
    std::cerr << "freightd: the crash reports in " << report_files.string() << " stay there: " << e.what()
              << "\n";
  }

  asio::ip::udp::endpoint echo_endpoint(address, config_.echo_port);
  echo_.open(echo_endpoint.protocol());
  echo_.bind(echo_endpoint);
  // With echo_port 0 the port chosen by the system is the one reported.
  ports.udp = echo_.local_endpoint().port();

  if (!config_.bus_url.empty()) {
    // The bus calls back on its own thread: the message is handled on the event loop.
    bus_ = std::make_unique<NatsBus>(
        config_.bus_url, [this](const std::string& subject, const std::string& data) {
          // The posted handler captures subject and data by value, so they outlive the bus's
          // callback.
          asio::post(io_, [this, subject, data] { protocol_->DeliverFromBus(subject, data); });
        });
  }

  protocol_ = std::make_unique<ProtocolHandler>(io_, config_, key_, *store_, *registry_, *tcp_,
                                                [this](const std::string& subject, const std::string& body) {
                                                  // bus_ is read at each call; without a bus URL it
                                                  // stays null and the publish does nothing here.
                                                  if (bus_) bus_->Publish(subject, body);
                                                });

  http_ = std::make_unique<PublicHttp>(config_, *this, files_);
  ports.http = http_->Start();
  admin_ = std::make_unique<AdminHttp>(config_, *this, files_);
  ports.admin = admin_->Start();

  tcp_->Start();
  ReceiveEcho();
  ScheduleHeartbeat();
  ScheduleReportRetention();
  SimulationPlan plan;
  plan.rate = config_.simulate_rate;
  // An area code given as --simulate-city 010 is stored as 10 and looked up again here as "10".
  // Code 0 leaves the city null, so each notice gets a random city.
  plan.city = config_.simulate_city ? FindDemoCity(std::to_string(config_.simulate_city)) : nullptr;
  plan.after = std::chrono::seconds(config_.simulate_after_s);
  plan.lasting = std::chrono::seconds(config_.simulate_for_s);
  demo_ = std::make_unique<DemoTraffic>(io_, *store_, plan, config_.seed, publishers_, WallClockMs,
                                        [this](const Notice& n) { protocol_->PushLive(n); });
  demo_->Start();
  loop_ = std::thread([this] {
    // io_.run() returns normally only when the loop is stopped or runs out of work. An exception
    // from a handler is logged and the loop is entered again.
    for (;;) {
      try {
        io_.run();
        return;
      } catch (const std::exception& e) {
        std::cerr << "freightd: " << e.what() << "\n";  // one bad handler must not stop the service
      }
    }
  });
  started_ = true;
  return ports;
}

void FreightService::Impl::Stop() {
  // Clearing started_ first makes a second Stop, including the one from the destructor, return at
  // once.
  if (!started_) return;
  started_ = false;
  // Every connection is closed on the loop before it stops, so clients see the service go.
  std::promise<void> closed;
  // Closing is posted to the loop because the sockets, timers and registry are used from it. The
  // promise lets this thread wait for it, for at most five seconds.
  asio::post(io_, [this, &closed] {
    asio::error_code ignored;
    echo_.close(ignored);
    demo_->Stop();
    heartbeat_timer_.cancel();
    retention_timer_.cancel();
    registry_->Leave();
    tcp_->Stop();
    closed.set_value();
  });
  closed.get_future().wait_for(std::chrono::seconds(5));
  if (http_) http_->Stop();
  if (admin_) admin_->Stop();
  protocol_->JoinHashing();  // a password being checked finishes; its answer is dropped with the loop
  io_.stop();
  if (loop_.joinable()) loop_.join();
  // Only once the loop has ended: its handlers publish through the bus. What the bus still posts
  // meanwhile is never run.
  bus_.reset();
  std::error_code ignored;
  // freightctl finds a running service through admin.port, so removing it makes freightctl report
  // no running freightd.
  std::filesystem::remove(config_.data_dir / "admin.port", ignored);
}

void FreightService::Impl::RequestStop() {
  // The flag is set under the lock, and Wait waits with a predicate. A request made before Wait is
  // therefore not lost, and a spurious wakeup goes back to waiting.
  std::lock_guard lock(stop_mutex_);
  stop_requested_ = true;
  stop_cv_.notify_all();
}

void FreightService::Impl::Wait() {
  std::unique_lock lock(stop_mutex_);
  stop_cv_.wait(lock, [this] { return stop_requested_; });
}

// ---- Session upkeep ------------------------------------------------------------------------

void FreightService::Impl::ScheduleHeartbeat() {
  heartbeat_timer_.expires_after(SessionRegistry::kHeartbeatInterval);
  heartbeat_timer_.async_wait([this](asio::error_code error) {
    // Stop cancels the timer, which completes it with an error; that ends the chain of heartbeats.
    if (error) return;
    registry_->Heartbeat();
    ScheduleHeartbeat();
  });
}

void FreightService::Impl::ScheduleReportRetention() {
  // Runs once at Start and then every 24 hours on the loop; a cancelled timer ends the chain.
  const int deleted = DeleteExpiredReports(*store_, WallClockMs(), config_.limits.reports.retention_days);
  if (deleted > 0) std::cerr << "freightd: " << deleted << " crash reports past their retention deleted\n";
  retention_timer_.expires_after(std::chrono::hours(24));
  retention_timer_.async_wait([this](asio::error_code error) {
    if (!error) ScheduleReportRetention();
  });
}

// ---- UDP echo ------------------------------------------------------------------------------

void FreightService::Impl::ReceiveEcho() {
  echo_.async_receive_from(
      asio::buffer(echo_buffer_), echo_peer_, [this](asio::error_code error, size_t length) {
        // Cancellation ends the receive chain. Any other error, or a datagram not shaped like a
        // probe, is ignored, and the next receive starts.
        if (error == asio::error::operation_aborted) return;
        // A probe: 02 00 01, 00 00 00 04, the sender's tick (4 bytes), 03.
        if (!error && length == 12 && echo_buffer_[0] == 0x02 && echo_buffer_[1] == 0x00 &&
            echo_buffer_[2] == 0x01 && echo_buffer_[11] == 0x03) {
          // The answer is held by the send handler's shared_ptr, so its buffer lives until the
          // send completes. It repeats the probe's 02 00 01 with length 6 instead of 4, then two
          // zero bytes, the sender's four tick bytes and 03, for 14 bytes in all.
          auto answer = std::make_shared<std::array<uint8_t, 14>>();
          *answer = {0x02,
                     0x00,
                     0x01,
                     0x00,
                     0x00,
                     0x00,
                     0x06,
                     0x00,
                     0x00,
                     echo_buffer_[7],
                     echo_buffer_[8],
                     echo_buffer_[9],
                     echo_buffer_[10],
                     0x03};
          echo_.async_send_to(asio::buffer(*answer), echo_peer_, [answer](asio::error_code, size_t) {});
        }
        ReceiveEcho();
      });
}

// ---- What the web endpoints ask ---------------------------------------------------------------

void FreightService::Impl::StoreReports(std::vector<SpooledReport> reports) {
  OnLoop([this, &reports] {
    for (auto& spooled : reports) {
      // Each uploaded report is stamped with this node's name before it is stored.
      spooled.report.node = registry_->node();
      store_->AddReportFromFile(spooled);
    }
  });
}

std::string FreightService::Impl::ReportsText() {
  return OnLoop([this] { return freightd::ReportsText(store_->Reports()); });
}

std::optional<CrashReport> FreightService::Impl::ReportNamed(const std::string& name) {
  const auto id = ReportIdInName(name);
  auto report = id ? OnLoop([this, id] { return store_->ReportById(*id); }) : std::nullopt;
  // The id alone is not enough. The full name rebuilt from the stored time, id and file name must
  // equal the one asked for, so a name with the right id but a wrong rest finds nothing.
  if (!report || ReportName(report->received_ms, report->id, report->file_name) != name) return std::nullopt;
  return report;
}

bool FreightService::Impl::DeleteReportNamed(const std::string& name) {
  const auto id = ReportIdInName(name);
  // The same full-name check guards the deletion. A missing report or a mismatched name gives
  // false and deletes nothing.
  return id && OnLoop([this, id, &name] {
           auto report = store_->ReportById(*id);
           return report && ReportName(report->received_ms, report->id, report->file_name) == name &&
                  store_->DeleteReport(*id);
         });
}

std::string FreightService::Impl::SessionsText() {
  return OnLoop([this] { return protocol_->SessionsText(); });
}

int64_t FreightService::Impl::Publish(const OperatorNotice& notice) {
  return OnLoop([this, &notice] {
    // Without an account in the request, the first publisher account is used. An unknown account,
    // or an empty text, returns 0 and publishes nothing.
    auto account = notice.account.empty() ? std::optional<Account>(DefaultPublisher())
                                          : store_->FindAccount(notice.account);
    if (!account) return int64_t{0};
    Notice n;
    n.user_id = account->user_id;
    n.type = notice.type;
    n.to_city = notice.to_city;
    // An unset origin defaults to the destination city, and an unset telephone defaults to the
    // account's mobile.
    n.from_city = notice.from_city.value_or(n.to_city);
    n.message = notice.text;
    n.phone = notice.phone.value_or(account->mobile);
    if (n.message.empty()) return int64_t{0};
    return protocol_->Publish(n);
  });
}

int FreightService::Impl::Push(const std::string& account, int32_t sign, const sotp::zavParameterMap& params,
                               bool logout) {
  return OnLoop([&] {
    // An empty account pushes to every session; otherwise only that account's sessions get the
    // push, with logout passed along.
    return account.empty() ? protocol_->PushToAll(sign, params)
                           : protocol_->PushToAccount(account, sign, params, logout);
  });
}

Account FreightService::Impl::DefaultPublisher() const {
  // Gives the first publisher from the seed. It falls back to a default Account when there are no
  // publishers or the store no longer has that account.
  if (!publishers_.empty())
    if (auto a = store_->AccountById(publishers_.front())) return *a;
  return Account();
}

// ---- Facade --------------------------------------------------------------------------------

FreightService::FreightService(ServiceConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}
FreightService::~FreightService() = default;
ListeningPorts FreightService::Start() {
  return impl_->Start();
}
void FreightService::Stop() {
  impl_->Stop();
}
void FreightService::Wait() {
  impl_->Wait();
}
void FreightService::RequestStop() {
  impl_->RequestStop();
}
ListeningPorts FreightService::Ports() const {
  return impl_->ports;
}
size_t FreightService::SessionCount() const {
  return impl_->SessionCount();
}
size_t FreightService::AcceptsOutOfDescriptors() const {
  return impl_->AcceptsOutOfDescriptors();
}

}  // namespace freightd

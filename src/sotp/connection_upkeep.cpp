#include "sotp/connection_upkeep.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/clock.h"
#include "sotp/net_address.h"

namespace sotp {
namespace {

constexpr int kPollSliceMs = 50;

}  // namespace

ConnectionUpkeep::ConnectionUpkeep(const SessionOptions& options, platform::Clock& clock,
                                   ConnectionHost& host)
    : options_(options), clock_(clock), host_(host) {}

ConnectionUpkeep::~ConnectionUpkeep() {
  Stop();
}

void ConnectionUpkeep::StartProbes() {
  // The probe socket: any local address, any port. Without it there is no echo probing.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0) {
      probe_fd_ = fd;
    } else {
      close(fd);
    }
  }
  if (probe_fd_ >= 0) {
    threads_.Spawn([this] { EchoReceiverLoop(); });
    // The results are empty at this point; clearing them here could wipe answers of the connect
    // probes that start at the same time.
    threads_.Spawn([this] { SendEchoProbes(); });
  }
  StartConnectProbes();
}

void ConnectionUpkeep::Stop() {
  stopping_ = true;
  clock_.Interrupt();  // a task waiting out the spacing looks at the flag again
  threads_.JoinAll();
  if (probe_fd_ >= 0) close(probe_fd_);
  probe_fd_ = -1;
}

// --- Server selection ---------------------------------------------------------------------

void ConnectionUpkeep::SetUserServer(const std::string& address) {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  preferred_ = ParseDottedIpv4(address) ? address : std::string();
}

void ConnectionUpkeep::SetUserServerOnly(bool only) {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  preferred_only_ = only;
}

std::string ConnectionUpkeep::UserServer() const {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  return preferred_;
}

std::string ConnectionUpkeep::CurrentServer() const {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  return current_server_;
}

ProbeResults ConnectionUpkeep::ProbeResultsSnapshot() const {
  std::lock_guard<std::mutex> lock(results_mutex_);
  return results_;
}

std::vector<std::string> ConnectionUpkeep::AttemptLog() const {
  std::lock_guard<std::mutex> lock(selection_mutex_);
  return attempts_;
}

// --- Probes -------------------------------------------------------------------------------

void ConnectionUpkeep::RunEchoSender() {
  {
    std::lock_guard<std::mutex> lock(results_mutex_);
    results_.clear();
  }
  SendEchoProbes();
}

void ConnectionUpkeep::SendEchoProbes() {
  if (probe_fd_ < 0) return;
  for (const std::string& entry : options_.servers) {
    if (stopping_) return;
    in_addr address{};
    if (!ParseDottedIpv4(entry, &address) && !ParseDottedIpv4(LookUpAddress(entry), &address)) continue;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = address;
    to.sin_port = htons(static_cast<uint16_t>(options_.echo_port));
    const std::string probe = EchoProbeDatagram(clock_.TickMs());
    sendto(probe_fd_, probe.data(), probe.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
}

void ConnectionUpkeep::EchoReceiverLoop() {
  unsigned char buffer[32];
  while (!stopping_) {
    pollfd p{probe_fd_, POLLIN, 0};
    const int ready = poll(&p, 1, kPollSliceMs);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    const ssize_t n =
        recvfrom(probe_fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNREFUSED) continue;
      return;
    }
    uint32_t sent_tick = 0;
    // recvfrom cuts longer datagrams to the buffer; a cut one is longer than 14 bytes anyway.
    if (!ReadEchoAnswer(buffer, static_cast<size_t>(n), &sent_tick)) continue;
    const uint32_t rtt = clock_.TickMs() - sent_tick;
    std::lock_guard<std::mutex> lock(results_mutex_);
    results_.emplace(rtt, DottedText(from.sin_addr));
  }
}

void ConnectionUpkeep::StartConnectProbes() {
  {
    std::lock_guard<std::mutex> lock(selection_mutex_);
    candidates_.clear();
  }
  // While no server answers, every connection task comes here, and a connect to a silent server
  // waits for minutes: a new round only once the previous one is over.
  size_t idle = 0;
  if (!probes_running_.compare_exchange_strong(idle, options_.servers.size())) return;
  for (const std::string& entry : options_.servers) {
    if (!threads_.Spawn([this, entry] {
          ConnectProbe(entry);
          --probes_running_;
        })) {
      --probes_running_;
    }
  }
}

void ConnectionUpkeep::ConnectProbe(const std::string& entry) {
  in_addr address{};
  if (!ParseDottedIpv4(entry, &address) && !ParseDottedIpv4(LookUpAddress(entry), &address)) return;
  const std::string dotted = DottedText(address);
  if (IsExcludedAddress(dotted, options_.excluded_prefix) || stopping_) return;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = address;
  to.sin_port = htons(static_cast<uint16_t>(options_.port));
  const uint32_t start = clock_.TickMs();
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  if (!connected && errno == EINPROGRESS) {
    // Wait as long as the system takes, but give up when the client is destroyed.
    while (!stopping_) {
      pollfd p{fd, POLLOUT, 0};
      const int ready = poll(&p, 1, kPollSliceMs);
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        break;
      }
    }
  }
  const uint32_t elapsed = clock_.TickMs() - start;
  close(fd);
  if (connected && !stopping_) {
    std::lock_guard<std::mutex> lock(results_mutex_);
    results_.emplace(elapsed, dotted);
  }
}

// --- Connection tasks ---------------------------------------------------------------------

void ConnectionUpkeep::RequestTask() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  if (Ending()) return;
  if (task_running_) {
    task_requested_ = true;  // the running task looks at it when it ends
    return;
  }
  task_running_ = true;
  if (!threads_.Spawn([this] { RunTasks(); })) task_running_ = false;
}

bool ConnectionUpkeep::TaskRunning() const {
  std::lock_guard<std::mutex> lock(task_mutex_);
  return task_running_;
}

// Runs the asked-for task and every one asked for meanwhile, on this thread.
void ConnectionUpkeep::RunTasks() {
  for (;;) {
    uint32_t wait_ms = 0;
    {
      std::lock_guard<std::mutex> lock(task_mutex_);
      const uint32_t now = clock_.TickMs();
      const auto spacing = static_cast<uint32_t>(options_.task_spacing.count());
      if (task_started_once_ && now - last_task_start_ < spacing)
        wait_ms = spacing - (now - last_task_start_);
      last_task_start_ = now + wait_ms;
      task_started_once_ = true;
    }
    if (wait_ms > 0) clock_.SleepFor(std::chrono::milliseconds(wait_ms), stopping_);

    // A connection that is up stays: replacing it would end its session without notice.
    if (!Ending() && !host_.HostConnected() && ConnectionTask()) host_.AllAttemptsFailed();

    std::lock_guard<std::mutex> lock(task_mutex_);
    // A task asked for meanwhile runs only when there is still no connection (a lost one, or
    // none made): asked for by a second login while this task connected, it is done already.
    if (task_requested_ && !Ending() && !host_.HostConnected()) {
      task_requested_ = false;
      continue;
    }
    task_requested_ = false;
    task_running_ = false;
    return;
  }
}

bool ConnectionUpkeep::ConnectionTask() {
  std::string preferred;
  bool only;
  {
    std::lock_guard<std::mutex> lock(selection_mutex_);
    preferred = preferred_;
    only = preferred_only_;
  }
  {
    std::lock_guard<std::mutex> results_lock(results_mutex_);
    if (!results_.empty()) {
      std::vector<std::string> list = CandidatesFrom(results_, preferred, only);
      results_.clear();
      std::lock_guard<std::mutex> lock(selection_mutex_);
      candidates_ = std::move(list);
    }
  }
  while (!Ending()) {
    std::string target;
    bool last_attempt = false;
    {
      std::lock_guard<std::mutex> lock(selection_mutex_);
      if (!candidates_.empty()) {
        target = candidates_.front();
        candidates_.erase(candidates_.begin());
      }
    }
    if (target.empty()) {
      target = LookUpAddress(options_.fallback_server);
      RunEchoSender();
      StartConnectProbes();
      std::lock_guard<std::mutex> results_lock(results_mutex_);
      if (!results_.empty()) {
        std::vector<std::string> list = CandidatesFrom(results_, std::string(), false);
        results_.clear();
        std::lock_guard<std::mutex> lock(selection_mutex_);
        candidates_ = std::move(list);
        target = candidates_.front();  // stays in the list: tried again next
      } else {
        last_attempt = true;
      }
    }
    {
      std::lock_guard<std::mutex> lock(selection_mutex_);
      if (preferred_only_ && !preferred_.empty()) target = preferred_;
      current_server_ = target;
      attempts_.push_back(target);
    }
    // A fresh socket for every attempt: one whose connect failed is not reused.
    if (host_.ConnectFresh(target, options_.port)) {
      host_.FreshConnectionMade();
      return false;
    }
    if (last_attempt) return true;
  }
  return false;
}

}  // namespace sotp

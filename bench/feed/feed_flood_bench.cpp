// A service flooding a client's feed. A peer on loopback answers the client's open request and
// then pushes live city notices at 20,000 a second for 60 s (VOVUZOZO_FLOOD_SECONDS changes the
// length) into a real session client. Its handler does what the main window does, without the
// windows: the feed router turns each notice into a record, which is posted to a thread standing
// for the user-interface thread that appends it to the city feed store and counts it.
// Reports resident memory at the start, its peak, at the end of the flood and 10 s later
// (VOVUZOZO_FLOOD_SETTLE_SECONDS), the receive queue's peak, connections made, rows held and the
// counter. Targets: under 300 MB throughout, back near the start after the flood.
//
//   bench_feed_flood
//   VOVUZOZO_FLOOD_SECONDS=10 bench_feed_flood
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "deployment/settings.h"
#include "mainwindow/feed/feed_router.h"
#include "mainwindow/feed/feed_store.h"
#include "mainwindow/feed/row_deleter.h"
#include "sotp/frame.h"
#include "sotp/message.h"
#include "sotp/session_client.h"
#include "sotp/vocabulary.h"

namespace {

using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The transport key every peer of the default deployment shares.
const std::string kKey = deployment::Defaults().transport_key;
constexpr int kNoticesPerSecond = 20'000;
constexpr int kBatchesPerSecond = 100;
int owner_tag;

int SecondsFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  size_t size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident * static_cast<size_t>(sysconf(_SC_PAGESIZE))) / (1 << 20);
}

double PeakResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

std::string LiveNotice() {
  sotp::zavParameterMap params;
  params.Insert(sotp::zavParameter::Int("ID", 123456));
  params.Insert(sotp::zavParameter::Int("LineNum", -1));
  params.Insert(sotp::zavParameter::Int("TypeID", 1));
  params.Insert(sotp::zavParameter::Int("UserID", 4242));
  params.Insert(sotp::zavParameter::Int("CityID", 311));
  params.Insert(sotp::zavParameter::Int("GlobalID", 99));
  params.Insert(sotp::zavParameter::Text("FromCity", "石家庄"));
  params.Insert(sotp::zavParameter::Text("ToCity", "广州"));
  params.Insert(sotp::zavParameter::Text(
      "Message", "求9.6米高栏车 钢材30吨 石家庄到广州 今天装车 价格面议 有意者请速联系 长期合作 诚信第一"));
  params.Insert(sotp::zavParameter::Text("Phone", "0311-87654321 13812345678"));
  params.Insert(sotp::zavParameter::Text("State", ""));
  params.Insert(sotp::zavParameter::Text("SendTime", "2026-12-13 08:31:05"));
  return sotp::ComposePush(sotp::kSignLiveCityNotice, params);
}

// Answers each connection's open request, then pushes notices at the set rate until the
// connection breaks (the client dropped it) or the flood is over; then takes the next one.
class FloodingPeer {
 public:
  explicit FloodingPeer(Steady::time_point end) : end_(end) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_fd_, 8);
    socklen_t length = sizeof address;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    const std::string frame = sotp::EncodeFrame(LiveNotice(), kKey);
    for (int i = 0; i < kNoticesPerSecond / kBatchesPerSecond; ++i) batch_ += frame;
    thread_ = std::thread([this] { Run(); });
  }
  ~FloodingPeer() {
    thread_.join();
    close(listen_fd_);
  }
  int Port() const { return port_; }
  int Connections() const { return connections_.load(); }
  long Sent() const { return sent_.load(); }

 private:
  void Run() {
    while (Steady::now() < end_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++connections_;
      if (AnswerOpen(fd)) Flood(fd);
      close(fd);
    }
  }

  bool AnswerOpen(int fd) {
    sotp::FrameReader reader(kKey);
    std::string plaintext;
    char buffer[4096];
    while (Steady::now() < end_) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      reader.Feed(buffer, static_cast<size_t>(n));
      if (reader.Next(&plaintext) != sotp::FrameReader::Status::kMessage) continue;
      sotp::CPPSotp2 open;
      if (!open.Parse(plaintext) || !open.IsOpenItem()) return false;
      return SendAll(fd, sotp::EncodeFrame(open.ComposeSessionReply(0, "S1"), kKey));
    }
    return false;
  }

  void Flood(int fd) {
    auto next = Steady::now();
    while (next < end_) {
      if (!SendAll(fd, batch_)) return;
      sent_ += kNoticesPerSecond / kBatchesPerSecond;
      next += 1000ms / kBatchesPerSecond;
      std::this_thread::sleep_until(next);
    }
  }

  static bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  const Steady::time_point end_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::string batch_;
  std::atomic<int> connections_{0};
  std::atomic<long> sent_{0};
  std::thread thread_;
};

// What the main window does with feed messages, its windows left out: the dispatch thread routes
// and posts, the "user-interface" thread appends and counts.
class WindowlessFeed : public sotp::ZavClientHandler {
 public:
  WindowlessFeed() : store_(&owner_tag, std::make_unique<feed::RowDeleter>()) {
    store_.Reset(1000);
    ui_ = std::thread([this] { Run(); });
  }
  ~WindowlessFeed() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    ready_.notify_one();
    ui_.join();
  }
  void ResponseArrived(const sotp::CPPSotp2& message) override {
    std::optional<feed::FeedPost> post = router_.Route(message, false);
    if (!post) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      posts_.push_back(std::move(*post));
      peak_posts_ = std::max(peak_posts_, posts_.size());
    }
    ready_.notify_one();
  }
  int32_t RowCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.RowCount();
  }
  int32_t Counted() const { return router_.Count(feed::FeedKind::kCity); }
  size_t PeakPosts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return peak_posts_;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      ready_.wait(lock, [&] { return stop_ || !posts_.empty(); });
      if (stop_) return;
      feed::FeedPost post = std::move(posts_.front());
      posts_.pop_front();
      const std::optional<feed::FeedUpdate> update = feed::UpdateOfCode(post.code);
      if (update && update->change == feed::FeedChange::kAppend && update->feed == feed::FeedKind::kCity) {
        store_.Append(std::move(post.record));
        router_.CountAppended(update->feed);
      }
    }
  }

  feed::FeedRouter router_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<feed::FeedPost> posts_;
  size_t peak_posts_ = 0;
  bool stop_ = false;
  feed::FeedStore store_;
  std::thread ui_;
};

void BM_FeedFlood(benchmark::State& state) {
  const int flood_seconds = SecondsFromEnvironment("VOVUZOZO_FLOOD_SECONDS", 60);
  const int settle_seconds = SecondsFromEnvironment("VOVUZOZO_FLOOD_SETTLE_SECONDS", 10);
  for (auto _ : state) {
    const double start_mb = ResidentMb();
    WindowlessFeed feed;
    const auto end = Steady::now() + std::chrono::seconds(flood_seconds);
    FloodingPeer peer(end);
    sotp::SessionOptions options;
    options.servers = {"127.0.0.1"};
    options.fallback_server = "127.0.0.1";
    options.port = peer.Port();
    options.echo_port = 9;
    options.transport_key = kKey;
    options.probe_at_start = false;
    auto client = std::make_unique<sotp::ZavSessionClient>(options);
    client->SetAppName("VOVuzozo");  // no open request goes out without one
    client->RegisterHandler(&feed);
    client->BeginConnecting();
    // The queue's peak is per connection: sampled through the flood, so a reconnection at its
    // end does not hide it.
    size_t queue_peak = 0;
    while (Steady::now() < end) {
      std::this_thread::sleep_for(50ms);
      queue_peak = std::max(queue_peak, client->ReceivedPeak().messages);
    }
    const double end_mb = ResidentMb();
    client->UnregisterHandler(&feed);
    client.reset();
    std::this_thread::sleep_for(std::chrono::seconds(settle_seconds));

    state.counters["flood_s"] = flood_seconds;
    state.counters["notices_sent"] = static_cast<double>(peer.Sent());
    state.counters["notices_counted"] = feed.Counted();
    state.counters["rows_held"] = feed.RowCount();
    state.counters["connections"] = peer.Connections();
    state.counters["queue_peak_msgs"] = static_cast<double>(queue_peak);
    state.counters["post_peak"] = static_cast<double>(feed.PeakPosts());
    state.counters["rss_start_mb"] = start_mb;
    state.counters["rss_peak_mb"] = PeakResidentMb();
    state.counters["rss_end_mb"] = end_mb;
    state.counters["rss_settled_mb"] = ResidentMb();
  }
}
BENCHMARK(BM_FeedFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

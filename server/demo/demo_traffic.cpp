#include "demo/demo_traffic.h"

#include <algorithm>

namespace freightd {

DemoTraffic::DemoTraffic(asio::io_context& io, Storage& store, SimulationPlan plan, uint32_t seed,
                         std::vector<int32_t> publishers, std::function<int64_t()> now_ms,
                         std::function<void(const Notice&)> push_live)
    : timer_(io),
      store_(store),
      plan_(plan),
      seed_(seed),
      publishers_(std::move(publishers)),
      now_ms_(std::move(now_ms)),
      push_live_(std::move(push_live)) {}

void DemoTraffic::Start() {
  if (plan_.rate <= 0 || publishers_.empty()) return;
  made_ = store_.SimulatedCount();
  if (plan_.after.count() <= 0) return Begin();
  timer_.expires_after(plan_.after);
  timer_.async_wait([this](asio::error_code error) {
    if (!error && !stopped_) Begin();
  });
}

void DemoTraffic::Stop() {
  // A handler whose wait had already ended when the timer was cancelled still runs: the flag
  // keeps it from posting notices while the service takes its parts down.
  stopped_ = true;
  timer_.cancel();
}

void DemoTraffic::Begin() {
  last_tick_ = std::chrono::steady_clock::now();
  end_ =
      plan_.lasting.count() > 0 ? last_tick_ + plan_.lasting : std::chrono::steady_clock::time_point::max();
  Schedule();
}

void DemoTraffic::Schedule() {
  constexpr auto kStep = std::chrono::milliseconds(10);
  timer_.expires_after(kStep);
  timer_.async_wait([this](asio::error_code error) {
    if (error || stopped_) return;
    const auto now = std::min(std::chrono::steady_clock::now(), end_);
    const double elapsed_s = std::chrono::duration<double>(now - last_tick_).count();
    last_tick_ = now;
    // A loop that was held up long does not make up for more than a second.
    carry_ = std::min(carry_ + plan_.rate * elapsed_s, std::max(plan_.rate, 1.0));
    const int count = static_cast<int>(carry_);
    carry_ -= count;
    std::vector<Notice> made = MakeSimulatedNotices(seed_, made_, count, publishers_, now_ms_(), plan_.city);
    if (count > 0) {
      made_ += count;
      // In the batch's transaction, so that the count never disagrees with the notices stored.
      store_.Begin();
      for (auto& n : made) store_.AddNotice(n);
      store_.SetSimulatedCount(made_);
      store_.Commit();
    }
    for (const auto& n : made) push_live_(n);
    if (now < end_) Schedule();
  });
}

}  // namespace freightd

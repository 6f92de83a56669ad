#include "demo/demo_traffic.h"

#include "demo_data.h"

namespace freightd {

DemoTraffic::DemoTraffic(asio::io_context& io, Storage& store, double rate, uint32_t seed,
                         std::vector<int32_t> publishers, std::function<int64_t()> now_ms,
                         std::function<void(const Notice&)> push_live)
    : timer_(io),
      store_(store),
      rate_(rate),
      seed_(seed),
      publishers_(std::move(publishers)),
      now_ms_(std::move(now_ms)),
      push_live_(std::move(push_live)) {}

void DemoTraffic::Start() {
  if (rate_ <= 0 || publishers_.empty()) return;
  made_ = store_.SimulatedCount();
  Schedule();
}

void DemoTraffic::Stop() {
  timer_.cancel();
}

void DemoTraffic::Schedule() {
  constexpr auto kStep = std::chrono::milliseconds(10);
  timer_.expires_after(kStep);
  timer_.async_wait([this](asio::error_code error) {
    if (error) return;
    carry_ += rate_ * 0.01;
    const bool batch = carry_ >= 1.0;
    if (batch) store_.Begin();
    std::vector<Notice> made;
    while (carry_ >= 1.0) {
      carry_ -= 1.0;
      Notice n = MakeSimulatedNotice(seed_, made_++, publishers_, now_ms_());
      store_.AddNotice(n);
      made.push_back(std::move(n));
    }
    // In the batch's transaction, so that the count never disagrees with the notices stored.
    if (batch) {
      store_.SetSimulatedCount(made_);
      store_.Commit();
    }
    for (const auto& n : made) push_live_(n);
    Schedule();
  });
}

}  // namespace freightd

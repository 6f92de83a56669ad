#pragma once
// Live notices from the demo publishers at a steady rate, as if their clients published them:
// stored in batches together with the count made so far (so a restart goes on where it stopped),
// then handed to the caller to be pushed like any other new notice. Runs on the event loop.
// The rate is kept by the clock, not by the timer's ticks: a batch that took longer than a tick
// (20,000 a second are 200 a tick) makes the next one larger, up to a second's worth.
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "demo_data.h"
#include "storage/storage.h"

namespace freightd {

// How much traffic, where to and when: a flood of one city for a minute is a test of the client.
struct SimulationPlan {
  double rate = 0;                  // notices per second
  const City* city = nullptr;       // where they are all listed; nullptr: a random city each
  std::chrono::seconds after{0};    // the pause between Start and the first notice
  std::chrono::seconds lasting{0};  // how long it goes on; 0: until stopped
};

class DemoTraffic {
 public:
  // `push_live` is given each notice once stored.
  DemoTraffic(asio::io_context& io, Storage& store, SimulationPlan plan, uint32_t seed,
              std::vector<int32_t> publishers, std::function<int64_t()> now_ms,
              std::function<void(const Notice&)> push_live);

  // Goes on from the count the store holds; nothing happens without a rate or publishers.
  void Start();
  void Stop();

 private:
  void Begin();
  void Schedule();

  asio::steady_timer timer_;
  bool stopped_ = false;  // event-loop thread only
  Storage& store_;
  const SimulationPlan plan_;
  const uint32_t seed_;
  const std::vector<int32_t> publishers_;
  const std::function<int64_t()> now_ms_;
  const std::function<void(const Notice&)> push_live_;
  int64_t made_ = 0;  // notices made in this store, the next one's index
  double carry_ = 0;  // notices the rate has earned and not yet made
  std::chrono::steady_clock::time_point last_tick_;
  std::chrono::steady_clock::time_point end_;  // time_point::max() without an end
};

}  // namespace freightd

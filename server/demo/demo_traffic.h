#pragma once
// Live notices from the demo publishers at a steady rate, as if their clients published them:
// stored in batches together with the count made so far (so a restart goes on where it stopped),
// then handed to the caller to be pushed like any other new notice. Runs on the event loop.
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include <asio.hpp>
#include <cstdint>
#include <functional>
#include <vector>

#include "storage/storage.h"

namespace freightd {

class DemoTraffic {
 public:
  // `rate`: notices per second; `push_live` is given each notice once stored.
  DemoTraffic(asio::io_context& io, Storage& store, double rate, uint32_t seed, std::vector<int32_t> publishers,
              std::function<int64_t()> now_ms, std::function<void(const Notice&)> push_live);

  // Goes on from the count the store holds; nothing happens without a rate or publishers.
  void Start();
  void Stop();

 private:
  void Schedule();

  asio::steady_timer timer_;
  Storage& store_;
  const double rate_;
  const uint32_t seed_;
  const std::vector<int32_t> publishers_;
  const std::function<int64_t()> now_ms_;
  const std::function<void(const Notice&)> push_live_;
  int64_t made_ = 0;  // notices made in this store, the next one's index
  double carry_ = 0;  // the part of a notice the rate has earned so far
};

}  // namespace freightd

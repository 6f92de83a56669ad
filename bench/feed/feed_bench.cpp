// The feed store's costs on the user-interface thread: resetting a store of 1,000,000 slots
// (target: 5 ms or less), placing page notices and appending live notices, and the memory an
// empty slot costs (target: 16 bytes or less, measured on the process before any other work).
//
//   bench_feed                       all figures, memory first
//   bench_feed --benchmark_filter=Reset --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "mainwindow/feed/feed_store.h"
#include "mainwindow/feed/row_deleter.h"

namespace {

using feed::CMessageElementUI;
using feed::FeedStore;
using feed::RowDeleter;

constexpr int32_t kMillion = 1'000'000;
int owner_tag;

std::unique_ptr<CMessageElementUI> MakeNotice(int32_t line) {
  auto row = std::make_unique<CMessageElementUI>();
  row->LineNum = line;
  row->CityID = 311;
  row->FromCity = "石家庄";
  row->Message = "求9.6米高栏车 钢材30吨 石家庄到广州";
  row->SendTime = "08:31:05";
  return row;
}

// Waits (untimed) until the deletion thread has freed every batch handed over so far.
void Drain(RowDeleter* deleter) {
  while (deleter && !deleter->Idle()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A reset of a store whose old contents are a full 1,000,000-slot array with some painted rows:
// with the deletion thread (the list's default) and with rows destroyed at once, side by side.
void ResetMillion(benchmark::State& state, bool deferred) {
  auto owned = deferred ? std::make_unique<RowDeleter>() : nullptr;
  RowDeleter* deleter = owned.get();
  FeedStore store(&owner_tag, std::move(owned));
  for (auto _ : state) {
    state.PauseTiming();
    store.Reset(kMillion);
    for (int32_t line = 0; line < 300; ++line) store.Place(MakeNotice(line), line);
    Drain(deleter);
    state.ResumeTiming();
    store.Reset(kMillion);
    benchmark::DoNotOptimize(store.SlotCount());
  }
  Drain(deleter);  // after the timed loop
  state.counters["target_ms"] = 5;
}
void BM_ResetMillion_Deferred(benchmark::State& state) {
  ResetMillion(state, true);
}
void BM_ResetMillion_Immediate(benchmark::State& state) {
  ResetMillion(state, false);
}
BENCHMARK(BM_ResetMillion_Deferred)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ResetMillion_Immediate)->Unit(benchmark::kMillisecond)->Iterations(40);

// Page notices placed into a store of 100,000 announced slots, row creation included.
void BM_PlacePage(benchmark::State& state) {
  constexpr int32_t kAnnounced = 100'000;
  FeedStore store(&owner_tag, nullptr);
  store.Reset(kAnnounced);
  int32_t line = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.Place(MakeNotice(line), line));
    if (++line == kAnnounced) line = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlacePage);

// Live notices appended to a store, row creation included; the store is reset every 100,000.
void BM_AppendLive(benchmark::State& state) {
  FeedStore store(&owner_tag, nullptr);
  store.Reset(1000);
  store.View().automatic_scrolling = false;
  store.View().scroll_bar_visible = true;
  for (auto _ : state) {
    store.Append(MakeNotice(-1));
    if (store.SlotCount() >= 101'000) {
      state.PauseTiming();
      store.Reset(1000);
      store.View().automatic_scrolling = false;
      store.View().scroll_bar_visible = true;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendLive);

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t HeapBytes() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Memory per empty slot, on a fresh process so that no freed memory is reused.
void ReportMemoryPerEmptySlot() {
  size_t rss_before = ResidentBytes();
  size_t heap_before = HeapBytes();
  {
    FeedStore store(&owner_tag, std::make_unique<RowDeleter>());
    store.Reset(kMillion);
    size_t rss = ResidentBytes() - rss_before;
    size_t heap = HeapBytes() - heap_before;
    std::printf(
        "memory per empty slot (1,000,000 slots, target <= 16 bytes): %.2f bytes resident, %.2f bytes "
        "allocated\n",
        static_cast<double>(rss) / kMillion, static_cast<double>(heap) / kMillion);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  ReportMemoryPerEmptySlot();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The page codec's cost: the same work on a store with and without the codec, in a temporary
// folder on disk, printed side by side with the ratio (codec / plain).
//
// Work: 10,000 single-row transactions (with the engine's default full sync, and without syncs to
// show the CPU cost alone), and reading 10,000 rows through a fresh connection, so that every page
// comes from the file.
//
// On a shared, busy machine compare medians of interleaved runs:
//   bench_store --benchmark_filter='nosync|Read' --benchmark_repetitions=9
//               --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "store/cppsqlite3.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10000;
constexpr const char* kPassword = "bench password";

// A function-local static creates the folder once, on the first call. The process id in its name
// keeps concurrent runs apart. main removes the folder at exit.
fs::path BenchFolder() {
  static fs::path folder = [] {
    fs::path dir = fs::temp_directory_path() / ("bench_store." + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
  }();
  return folder;
}

void OpenStore(CppSQLite3DB& db, const fs::path& file, bool codec) {
  if (codec) {
    db.open(file.string(), kPassword);
  } else {
    db.open(file.string());
  }
}

// Deletes the database and its rollback journal from any earlier iteration, so each run starts on
// an empty file. For example, "single" with the codec gives single-codec.db.
fs::path FreshFile(const char* name, bool codec) {
  fs::path file = BenchFolder() / (std::string(name) + (codec ? "-codec.db" : "-plain.db"));
  fs::remove(file);
  fs::remove(file.string() + "-journal");
  return file;
}

void SingleRowTransactions(benchmark::State& state, bool codec, bool sync) {
  for (auto _ : state) {
    // Creating, opening and defining the table are excluded from the timing; only the 10,000
    // inserts are timed. Outside an explicit transaction, SQLite commits each insert on its own.
    state.PauseTiming();
    fs::path file = FreshFile("single", codec);
    CppSQLite3DB db;
    OpenStore(db, file, codec);
    // Turning synchronous off skips the sync calls on commit, leaving the CPU and codec cost.
    if (!sync) db.execDML("PRAGMA synchronous=OFF");
    db.execDML(
        "create table History_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), "
        "city TEXT(50), key1 TEXT(500), key2 TEXT(500))");
    state.ResumeTiming();
    for (int i = 0; i < kRows; ++i) {
      db.execDML("insert into History_tbl (type, city, key1, key2) values (?, ?, ?, ?)",
                 {i % 3, "北京", "上海 冷链 " + std::to_string(i), "整车"});
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void ReadRows(benchmark::State& state, bool codec) {
  // The file is filled once per benchmark, outside the timed loop.
  fs::path file = FreshFile("read", codec);
  {
    CppSQLite3DB db;
    OpenStore(db, file, codec);
    db.execDML(
        "create table History_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), "
        "city TEXT(50), key1 TEXT(500), key2 TEXT(500))");
    // Wrapping the 10,000 inserts in one transaction makes the setup a single commit.
    db.execDML("begin");
    for (int i = 0; i < kRows; ++i) {
      db.execDML("insert into History_tbl (type, city, key1, key2) values (?, ?, ?, ?)",
                 {i % 3, "北京", "上海 冷链 " + std::to_string(i), "整车"});
    }
    db.execDML("commit");
  }
  for (auto _ : state) {
    CppSQLite3DB db;
    OpenStore(db, file, codec);
    CppSQLite3Query q = db.execQuery("select * from History_tbl order by id");
    int64_t sum = 0;
    while (!q.eof()) {
      // Reads two fields of every row into a sum that DoNotOptimize keeps live, so each row's
      // values are actually fetched.
      sum += q.getIntField("type") + static_cast<int64_t>(q.getStringField("key1").size());
      q.nextRow();
    }
    // The query is finalized before the connection is destroyed at the end of the iteration.
    q.finalize();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Full-sync runs do one iteration of 10,000 synced commits; the no-sync runs below do three.
BENCHMARK_CAPTURE(SingleRowTransactions, plain_fullsync, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(SingleRowTransactions, codec_fullsync, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(SingleRowTransactions, plain_nosync, false, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(SingleRowTransactions, codec_nosync, true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(ReadRows, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadRows, codec, true)->Unit(benchmark::kMillisecond);

// Collects each run's times per iteration (the median when runs are repeated) while the console
// reporter prints as usual.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;  // "ReadRows/codec": the captured name
      // Iteration results are stored until a median aggregate for that name arrives. Once a name
      // is in medians_, later iteration runs no longer overwrite it. Without repetitions, the last
      // iteration's times are kept.
      if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
        times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_.insert(name);
        times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    // Forwards to the base class, so the console output is unchanged.
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints real and CPU times in the runs' unit (milliseconds here), each with the codec/plain
  // ratio. For example, 120 over 100 prints 1.200. A work is skipped unless both of its runs were
  // recorded, for instance when a filter left one out.
  void PrintSideBySide() const {
    std::printf("\n%-28s %10s %10s %7s %10s %10s %7s\n", "work (ms)", "plain real", "codec real", "ratio",
                "plain cpu", "codec cpu", "ratio");
    const char* works[][3] = {
        {"single-row txns, full sync", "SingleRowTransactions/plain_fullsync",
         "SingleRowTransactions/codec_fullsync"},
        {"single-row txns, no sync", "SingleRowTransactions/plain_nosync",
         "SingleRowTransactions/codec_nosync"},
        {"read 10,000 rows", "ReadRows/plain", "ReadRows/codec"},
    };
    for (const auto& [work, plain_name, codec_name] : works) {
      auto plain = times_.find(plain_name);
      auto codec = times_.find(codec_name);
      if (plain == times_.end() || codec == times_.end()) continue;
      std::printf("%-28s %10.2f %10.2f %7.3f %10.2f %10.2f %7.3f\n", work, plain->second.first,
                  codec->second.first, codec->second.first / plain->second.first, plain->second.second,
                  codec->second.second, codec->second.second / plain->second.second);
    }
  }

 private:
  // Maps the captured name to its (real, cpu) time.
  std::map<std::string, std::pair<double, double>> times_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Printed after every benchmark has been reported, before the folder is removed.
  reporter.PrintSideBySide();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing.
  fs::remove_all(BenchFolder(), ignored);
  benchmark::Shutdown();
  return 0;
}

// The message list under load, side by side:
//  - one paint of the list with 100 slots and with 1,000,000 slots, the same rows in view
//    (target: the large store costs at most 1.2 times the small one), and Qt's own QListView
//    (uniform item sizes, a model of as many rows) painting the same texts in the same area;
//  - notices posted from another thread and appended on the user-interface thread: the rate
//    when flooding (target: 20,000 notices/s or more), and the delay of a posted probe while
//    notices arrive at a steady rate (target: p99 at most 50 ms).
#include <benchmark/benchmark.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/message_list/message_list.h"
#include "ui/notification.h"
#include "ui/skin_folder.h"
#include "ui/testing/native.h"
#include "ui/toolkit.h"
#include "ui/window.h"

namespace {

using message_list::CMessageElementUI;
using message_list::CMessageListUI;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 900;
constexpr int kHeight = 700;

const char* const kTexts[] = {
    "石家庄到广州，求9.6米高栏车，钢材30吨，今天装车，价格面议",
    "保定发北京冷链车一辆，17.5米，求回程货",
    "邯郸钢材急发上海，需13米平板车两辆",
    "唐山有6.8米厢式货车，求短途配货",
    "沧州至郑州零担，日用百货5方，下午装",
    "邢台出发西安，冷链冻品8吨，要求有温控",
};

std::unique_ptr<CMessageElementUI> Notice(int32_t id, int32_t line_num = 0) {
  auto row = std::make_unique<CMessageElementUI>();
  row->ID = id;
  row->LineNum = line_num;
  row->CityID = 311;
  row->FromCity = "石家庄";
  row->Message = kTexts[id % 6];
  row->Phone = "0311-8765432" + std::to_string(id % 10);
  row->SendTime = "08:31:05";
  return row;
}

// What the list shows as one line of plain text, for the QListView comparison.
QString PlainRow(int id) {
  return QString::fromUtf8("石家庄(0311)  %1 Tel:0311-8765432%2  [08:31:05]")
      .arg(QString::fromUtf8(kTexts[id % 6]))
      .arg(id % 10);
}

// A list with `slots` slots viewed from `first_row`, the rows in view loaded.
std::unique_ptr<CMessageListUI> ListOf(int32_t slot_count, int32_t first_row) {
  auto list = std::make_unique<CMessageListUI>(nullptr);
  list->EnableScrollBar(true);
  list->SetKeywords({"钢材", "冷链"});
  ui::testing::WidgetOf(list.get())->resize(kWidth, kHeight);
  list->Reset(slot_count);
  // Display row i shows line i; the lines in view are loaded, with the same notices wherever the
  // view is.
  for (int32_t line = first_row; line < std::min(slot_count, first_row + 60); ++line) {
    list->Place(Notice(line - first_row, line));
  }
  QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  ui::testing::WidgetOf(list.get())->render(&canvas);  // the first paint shows the scroll bar
  list->SetScrollPosition(first_row);
  ui::testing::WidgetOf(list.get())->render(&canvas);
  return list;
}

void BM_PaintMessageList(benchmark::State& state) {
  auto list = ListOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) ui::testing::WidgetOf(list.get())->render(&canvas);
  state.counters["rows_painted"] = list->View().rows_painted;
  state.counters["first_row"] = list->View().first_displayed_row;
}
BENCHMARK(BM_PaintMessageList)
    ->ArgNames({"slots", "first_row"})
    ->Args({100, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 500000})
    ->Unit(benchmark::kMicrosecond);

class RowsModel : public QAbstractListModel {
 public:
  // The row at first_row shows the first notice, as in the message list.
  RowsModel(int rows, int first_row) : rows_(rows), first_row_(first_row) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return PlainRow(std::abs(index.row() - first_row_));
  }

 private:
  int rows_;
  int first_row_;
};

void BM_PaintQListView(benchmark::State& state) {
  RowsModel model(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  QListView view;
  view.setUniformItemSizes(true);
  view.setModel(&model);
  view.resize(kWidth, kHeight);
  QFont font = view.font();
  font.setPixelSize(20);
  view.setFont(font);
  view.scrollTo(model.index(static_cast<int>(state.range(1)), 0), QAbstractItemView::PositionAtTop);
  QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  view.render(&canvas);
  for (auto _ : state) view.render(&canvas);
}
BENCHMARK(BM_PaintQListView)
    ->ArgNames({"rows", "first_row"})
    ->Args({100, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 500000})
    ->Unit(benchmark::kMicrosecond);

// --- notices posted from another thread ---

constexpr unsigned kMessage = 2024;
constexpr int64_t kAppendCode = 1001;
constexpr int64_t kProbeCode = 9001;
constexpr int64_t kDoneCode = 9002;

using RecordPayload = ui::ValuePayload<std::unique_ptr<CMessageElementUI>>;

class CountingList : public CMessageListUI {
 public:
  void Paint(ui::Painter& painter) override {
    ++paints;
    CMessageListUI::Paint(painter);
  }
  int paints = 0;
};

// The main window's part in this: records posted with 2024/1001 are appended to the list.
class FeedWindow : public ui::Window {
 public:
  std::string ClassName() const override { return "FeedWindow"; }
  std::string LayoutFile() const override { return "bench_message_list.xml"; }
  std::unique_ptr<ui::Control> CreateControl(const std::string& class_name) override {
    if (class_name != CMessageListUI::kLayoutClassName) return nullptr;
    return std::make_unique<CountingList>();
  }
  void HandleMessage(ui::Message& m) override {
    if (m.id != kMessage) return;
    if (m.code == kAppendCode) {
      if (auto* record = m.ValueAs<std::unique_ptr<CMessageElementUI>>()) list()->Append(std::move(*record));
      ++appended;
    } else if (m.code == kProbeCode) {
      auto sent = Clock::time_point(Clock::duration(m.arg));
      probe_delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    } else if (m.code == kDoneCode) {
      done = true;
    }
  }
  CountingList* list() { return Find<CountingList>("Master"); }

  int64_t appended = 0;
  bool done = false;
  std::vector<double> probe_delays;
};

std::unique_ptr<FeedWindow> OpenFeedWindow() {
  std::ofstream(ui::CurrentSkinFolder() / "bench_message_list.xml")
      << R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="900,700">
  <Font id="0" name="宋体" size="12" default="true"/>
  <VerticalLayout><MessageListUI name="Master" vscrollbar="true" bkcolor="#FFFFFFFF"/></VerticalLayout>
</Window>)";
  auto window = std::make_unique<FeedWindow>();
  if (!window->Create(nullptr)) return nullptr;
  window->Show();
  QCoreApplication::processEvents();
  window->list()->Reset(30000);  // a city feed as the count reply announced it
  return window;
}

void RunUntilDone(FeedWindow& window) {
  while (!window.done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[index];
}

// As many notices as one thread can post, appended as they come.
void BM_NoticeFlood(benchmark::State& state) {
  const int64_t count = state.range(0);
  int64_t paints = 0;
  for (auto _ : state) {
    auto window = OpenFeedWindow();
    if (!window) {
      state.SkipWithError("layout");
      return;
    }
    ui::WindowHandle handle = window->Handle();
    auto start = Clock::now();
    std::thread producer([&] {
      for (int32_t i = 0; i < count; ++i) handle.Post(kMessage, kAppendCode, 0, ui::MakePayload(Notice(i)));
      handle.Post(kMessage, kDoneCode);
    });
    RunUntilDone(*window);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    producer.join();
    state.SetIterationTime(seconds);
    paints += window->list()->paints;
    if (window->appended != count) state.SkipWithError("notices lost");
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["paints"] =
      benchmark::Counter(static_cast<double>(paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NoticeFlood)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Notices at a steady rate for two seconds, and a probe posted every 2 ms: how long the probe
// waits for the user-interface thread.
void BM_ProbeDelayWhileNoticesArrive(benchmark::State& state) {
  const int64_t rate = state.range(0);
  constexpr auto kDuration = std::chrono::seconds(2);
  constexpr auto kTick = std::chrono::milliseconds(1);
  std::vector<double> delays;
  int64_t posted = 0;
  int64_t paints = 0;
  for (auto _ : state) {
    auto window = OpenFeedWindow();
    if (!window) {
      state.SkipWithError("layout");
      return;
    }
    ui::WindowHandle handle = window->Handle();
    std::atomic<bool> stop{false};
    auto start = Clock::now();
    std::thread producer([&] {
      int64_t sent = 0;
      int32_t id = 0;
      for (auto next = start; next < start + kDuration; next += kTick) {
        std::this_thread::sleep_until(next);
        int64_t due = rate *
                      std::chrono::duration_cast<std::chrono::microseconds>(next - start + kTick).count() /
                      1000000;
        for (; sent < due; ++sent) handle.Post(kMessage, kAppendCode, 0, ui::MakePayload(Notice(id++)));
      }
      posted += sent;
      stop = true;
    });
    std::thread prober([&] {
      for (auto next = start; !stop; next += std::chrono::milliseconds(2)) {
        std::this_thread::sleep_until(next);
        handle.Post(kMessage, kProbeCode, Clock::now().time_since_epoch().count());
      }
      handle.Post(kMessage, kDoneCode);
    });
    RunUntilDone(*window);
    producer.join();
    prober.join();
    delays.insert(delays.end(), window->probe_delays.begin(), window->probe_delays.end());
    paints += window->list()->paints;
  }
  state.counters["notices_per_s"] = benchmark::Counter(static_cast<double>(posted) / state.iterations() / 2.0,
                                                       benchmark::Counter::kDefaults);
  state.counters["probe_p50_ms"] = Percentile(delays, 0.50);
  state.counters["probe_p99_ms"] = Percentile(delays, 0.99);
  state.counters["probe_max_ms"] = Percentile(delays, 1.0);
  state.counters["paints_per_s"] = static_cast<double>(paints) / state.iterations() / 2.0;
}
BENCHMARK(BM_ProbeDelayWhileNoticesArrive)
    ->ArgName("notices_per_s")
    ->Arg(20000)
    ->Arg(50000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A data folder of its own for the window's layout.
  std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("bench_message_list_" + std::to_string(::getpid()));
  std::filesystem::create_directories(data / "skin");
  ui::Toolkit toolkit(argc, argv);
  ui::Toolkit::SetResourceRoot(data);
  ui::SetCurrentSkinFolder(data / "skin");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(data);
  return 0;
}

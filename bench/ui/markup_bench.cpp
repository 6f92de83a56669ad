// Measuring and drawing one notice row of the message list: a 200-byte marked-up paragraph,
// word-wrapped into a list width, with the row's colours and font. Target: 50 µs per row.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <string>

#include "text/gbk_bytes.h"
#include "ui/markup.h"
#include "ui/painter.h"
#include "ui/testing/native.h"

namespace {

// Composed the way the list composes a row with prefix and telephone shown.
const std::string kRow =
    "<f 宋体 20><c #008080>石家庄(0311)</c>  求{c #FF0000}钢材{/c}车，石家庄到天津，13米平板，明天装货，"
    "价格面议，需要篷布，急走，可配货 <c #800000>Tel:0311-86012345</c> <c #808080>  [12-12 21:05]</c></f>";

ui::MarkupStyle RowStyle() {
  ui::MarkupStyle style;
  style.font = ui::FontSpec{"宋体", 20};
  style.color = 0xFF000000;
  return style;
}

void BM_MeasureRow(benchmark::State& state) {
  const ui::MarkupStyle style = RowStyle();
  const int width = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ui::MeasureMarkup(kRow, width, style));
}
BENCHMARK(BM_MeasureRow)->Arg(400)->Arg(900);

void BM_MeasureAndDrawRow(benchmark::State& state) {
  const ui::MarkupStyle style = RowStyle();
  const int width = static_cast<int>(state.range(0));
  QImage canvas(width, 200, QImage::Format_ARGB32_Premultiplied);
  ui::testing::PaintOn(canvas, [&](ui::Painter& painter) {
    for (auto _ : state) {
      int height = ui::MeasureMarkup(kRow, width - 10, style);
      painter.DrawMarkup(kRow, ui::Rect{5, 5, width - 5, 5 + height}, style);
    }
  });
  state.counters["row_bytes"] = static_cast<double>(text::GbkByteLength(kRow));
}
BENCHMARK(BM_MeasureAndDrawRow)->Arg(400)->Arg(900);

// Every row different (a row never painted before): nothing of its shaping is reused.
void BM_MeasureAndDrawNewRow(benchmark::State& state) {
  const ui::MarkupStyle style = RowStyle();
  const int width = static_cast<int>(state.range(0));
  QImage canvas(width, 200, QImage::Format_ARGB32_Premultiplied);
  int serial = 0;
  ui::testing::PaintOn(canvas, [&](ui::Painter& painter) {
    for (auto _ : state) {
      state.PauseTiming();
      const size_t at = kRow.find("13米");
      std::string row = kRow.substr(0, at) + std::to_string(10 + serial++ % 90) + kRow.substr(at + 2);
      state.ResumeTiming();
      int height = ui::MeasureMarkup(row, width - 10, style);
      painter.DrawMarkup(row, ui::Rect{5, 5, width - 5, 5 + height}, style);
    }
  });
}
BENCHMARK(BM_MeasureAndDrawNewRow)->Arg(900);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

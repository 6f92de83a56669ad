// Markup of any content measured and drawn with the program's skin: no overflow, sizes within
// the markup's bounds. Escaped text reads back as typed, and a cut never splits a tag.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/markup_escape.h"
#include "ui/markup.h"
#include "ui/markup_escape.h"
#include "ui/markup_internal.h"
#include "ui/skin_folder.h"

// Fontconfig keeps the patterns Qt asked it for until the process ends; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  ui::SetCurrentSkinFolder(VOVUZOZO_SKIN_SOURCE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  ui::MarkupStyle style;
  style.font = ui::FontSpec{"宋体", 13};
  for (bool wrap : {true, false}) {
    style.word_wrap = wrap;
    const int height = ui::MeasureMarkup(in, 300, style);
    const int width = ui::MeasureMarkupWidth(in, style);
    if (height < 0 || height > ui::kMarkupMaxExtent || width < 0 || width > ui::kMarkupMaxExtent)
      std::abort();
  }
  QImage image(160, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    std::vector<ui::LinkArea> links;
    ui::DrawMarkup(painter, in, ui::Rect{0, 0, 160, 48}, style, &links);
  }

  // Text written through the escape reads back as typed (a carriage return is never shown).
  std::string typed(in);
  std::erase(typed, '\r');
  if (ui::MarkupToPlainText(text::EscapeMarkup(in)) != typed) std::abort();
  const size_t cut = size / 2;
  const std::string_view prefix = ui::WholeMarkupPrefix(in, cut);
  if (prefix.size() > cut || in.substr(0, prefix.size()) != prefix) std::abort();
  // Fonts and shaped text of one input are not kept for the next.
  ui::ClearMarkupCaches();
  return 0;
}

#pragma once
// What controls need to paint, in control coordinates: fills, lines, image strings and markup.
#include <string>
#include <string_view>
#include <vector>

#include "ui/fonts.h"
#include "ui/geometry.h"
#include "ui/markup.h"

class QPainter;

namespace ui {

enum Align : unsigned {
  kAlignLeft = 0,
  kAlignCenter = 1,
  kAlignRight = 2,
  kAlignTop = 0,
  kAlignVCenter = 4,
  kAlignBottom = 8,
  kAlignWrap = 16,
  kAlignEllipsis = 32,
};

class Painter {
 public:
  explicit Painter(QPainter& painter) : painter_(painter) {}

  void FillRect(const Rect& rect, Color color);
  void DrawLine(Point from, Point to, Color color, int width = 1);
  void DrawBorder(const Rect& rect, Color color, int width = 1);
  // False when the image cannot be read.
  bool DrawImage(std::string_view image_string, const Rect& rect);
  void DrawText(std::string_view text, const Rect& rect, const FontSpec& font, Color color, unsigned align);
  void DrawMarkup(std::string_view markup, const Rect& rect, const MarkupStyle& style,
                  std::vector<LinkArea>* links = nullptr);

  QPainter& Qt() { return painter_; }

 private:
  QPainter& painter_;
};

}  // namespace ui

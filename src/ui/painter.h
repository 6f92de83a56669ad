#pragma once
// What controls need to paint, in control coordinates: fills, lines, image strings, plain and
// marked-up text, and clipping. The toolkit hands a painter to Control::Paint.
#include <string>
#include <string_view>
#include <vector>

#include "ui/fonts.h"
#include "ui/geometry.h"
#include "ui/markup.h"

class QPainter;

namespace ui {

namespace detail {
struct NativeAccess;
}

enum Align : unsigned {
  kAlignLeft = 0,
  kAlignCenter = 1,
  kAlignRight = 2,
  kAlignTop = 0,
  kAlignVCenter = 4,
  kAlignBottom = 8,
  kAlignWrap = 16,
  kAlignEllipsis = 32,  // one line cut with "…" when it does not fit
};

class Painter {
 public:
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void FillRect(const Rect& rect, Color color);
  void DrawLine(Point from, Point to, Color color, int width = 1);
  void DrawBorder(const Rect& rect, Color color, int width = 1);
  // False when the image cannot be read.
  bool DrawImage(std::string_view image_string, const Rect& rect);
  void DrawText(std::string_view text, const Rect& rect, const FontSpec& font, Color color, unsigned align);
  void DrawMarkup(std::string_view markup, const Rect& rect, const MarkupStyle& style,
                  std::vector<LinkArea>* links = nullptr);

  // Limits painting to the rectangle (within a clip already set) until the matching PopClip.
  void PushClip(const Rect& rect);
  void PopClip();

  // Clips for the life of the object.
  class Clip {
   public:
    Clip(Painter& painter, const Rect& rect) : painter_(painter) { painter_.PushClip(rect); }
    ~Clip() { painter_.PopClip(); }
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

   private:
    Painter& painter_;
  };

 private:
  // Painters are made by the toolkit around its Qt painter.
  friend struct detail::NativeAccess;
  explicit Painter(QPainter& painter) : painter_(painter) {}

  QPainter& painter_;
};

}  // namespace ui

/*
 * Implements Painter as thin wrappers over a borrowed QPainter. Toolkit rectangles and colors are
 * converted to Qt types. Calls that change pen, brush, font or clip save the painter state first
 * and restore it afterwards, so no setting leaks into the next call.
 */
#include "ui/painter.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/fonts_internal.h"
#include "ui/image_string_internal.h"
#include "ui/markup_internal.h"

namespace ui {
namespace {
// Color packs alpha, red, green and blue from the top byte down. For example, 0x80FF0000 becomes
// red at alpha 128.
QColor ToQColor(Color c) {
  return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, (c >> 24) & 0xFF);
}
QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}
}  // namespace

void Painter::FillRect(const Rect& rect, Color color) {
  painter_.fillRect(ToQRect(rect), ToQColor(color));
}

void Painter::DrawLine(Point from, Point to, Color color, int width) {
  painter_.save();
  painter_.setPen(QPen(ToQColor(color), width));
  painter_.drawLine(from.x, from.y, to.x, to.y);
  painter_.restore();
}

// Fills four bands inside the rectangle instead of stroking an outline. With a width of 3 on a
// rectangle 10 high, rows 0–2 and 7–9 are filled, and columns are filled the same way.
void Painter::DrawBorder(const Rect& rect, Color color, int width) {
  painter_.save();
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQColor(color));
  QRect r = ToQRect(rect);
  painter_.drawRect(r.left(), r.top(), r.width(), width);
  painter_.drawRect(r.left(), r.bottom() - width + 1, r.width(), width);
  painter_.drawRect(r.left(), r.top(), width, r.height());
  painter_.drawRect(r.right() - width + 1, r.top(), width, r.height());
  painter_.restore();
}

bool Painter::DrawImage(std::string_view image_string, const Rect& rect) {
  return DrawImageString(painter_, image_string, rect);
}

void Painter::DrawText(std::string_view text, const Rect& rect, const FontSpec& font, Color color,
                       unsigned align) {
  int flags = 0;
  // Center is tested before right, so a value with both bits set is centered; VCenter likewise
  // wins over Bottom.
  flags |= (align & kAlignCenter) ? Qt::AlignHCenter : (align & kAlignRight) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (align & kAlignVCenter)  ? Qt::AlignVCenter
           : (align & kAlignBottom) ? Qt::AlignBottom
                                    : Qt::AlignTop;
  if (align & kAlignWrap) flags |= Qt::TextWordWrap;
  painter_.save();
  const QFont& qfont = QtFont(font);
  painter_.setFont(qfont);
  // The alpha byte is forced to 0xFF so text is opaque even for a color like 0x336699 given
  // without alpha.
  painter_.setPen(ToQColor(color | 0xFF000000));
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QRect r = ToQRect(rect);
  if ((align & kAlignEllipsis) && !(align & kAlignWrap))
    s = QFontMetrics(qfont).elidedText(s, Qt::ElideRight, r.width());
  painter_.drawText(r, flags, s);
  painter_.restore();
}

void Painter::DrawMarkup(std::string_view markup, const Rect& rect, const MarkupStyle& style,
                         std::vector<LinkArea>* links) {
  ui::DrawMarkup(painter_, markup, rect, style, links);
}

// The save here is undone by PopClip's restore, so pushes and pops must pair; inside an existing
// clip the new one intersects it.
void Painter::PushClip(const Rect& rect) {
  painter_.save();
  painter_.setClipRect(ToQRect(rect), painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void Painter::PopClip() {
  painter_.restore();
}

}  // namespace ui

// Draws the images of the skin folder. Run: skin_generator <skin folder>
// The pictures are simple vector drawings so the skin can be regenerated at will.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Shared blues and the neutral border used across the check boxes, tabs, buttons, icon and message
// badge.
const QColor kBlue(0x2F, 0x6F, 0xB8);
const QColor kBlueLight(0x5B, 0x9B, 0xE0);
const QColor kBorder(0x9A, 0xA7, 0xB6);

// Every image starts fully transparent, because a new QImage's pixels are not defined until
// filled.
QImage Blank(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Draws a tick as two strokes through three points placed as fractions of the box, so it scales
// with any box; in a 13-wide box at x 1.5 the lowest point lies at 1.5 + 13 × 0.42, about 6.96.
void Check(QPainter& p, QRectF box, QColor color, qreal width) {
  QPainterPath path;
  path.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
  path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
  path.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// Colours for checked and hot are chosen first, then state 2 replaces both fill and edge, so a
// disabled box gets greys whatever the hot rule picked.
void CheckBox(QPainter& p, QRectF box, bool checked, int state) {
  // state: 0 normal, 1 hot, 2 disabled
  QColor fill = checked ? (state == 1 ? kBlueLight : kBlue) : QColor(Qt::white);
  // A checked edge is its own fill darkened by a factor of 1.15; an unchecked edge is blue only
  // when hot.
  QColor edge = checked ? fill.darker(115) : (state == 1 ? kBlueLight : kBorder);
  if (state == 2) {
    fill = checked ? QColor(0xB8, 0xC2, 0xCC) : QColor(0xF0, 0xF0, 0xF0);
    edge = QColor(0xC8, 0xC8, 0xC8);
  }
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, 2.5, 2.5);
  if (checked) Check(p, box, Qt::white, 1.8);
}

// Six cells of 21 x 16: checked normal, hot, disabled; unchecked normal, hot, disabled.
QImage CheckboxStrip() {
  // 126 = 6 cells × 21, and 16 high; the layouts address these cells as index 0 to 5 of 6.
  QImage image = Blank(126, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int cell = 0; cell < 6; ++cell) {
    // The first three cells are checked, and cell % 3 gives normal, hot or disabled; cell 4, for
    // example, is unchecked and hot at x 4 × 21 + 1.5 = 85.5. The half-pixel offset puts the
    // 1-pixel outline on pixel centres so it stays sharp under antialiasing.
    CheckBox(p, QRectF(cell * 21 + 1.5, 1.5, 13, 13), cell < 3, cell % 3);
  }
  return image;
}

// The same checked, normal box as cell 0 of the strip, alone on a 16 × 16 image.
QImage CheckboxPressed() {
  QImage image = Blank(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  CheckBox(p, QRectF(1.5, 1.5, 13, 13), true, 0);
  return image;
}

QImage MenuSelect() {
  QImage image = Blank(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A bare tick without a box, thicker and in blue, in a 14-wide box inset by one pixel.
  Check(p, QRectF(1, 1, 14, 14), kBlue, 2.2);
  return image;
}

// Two cells of 16 x 16: collapsed (pointing right) and expanded (pointing down).
QImage TreeExpand() {
  // The collapsed triangle fills x 0..15 and the expanded one is shifted by 16, so the layouts
  // pick them as index 0 and 1 of 2.
  QImage image = Blank(32, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x6B, 0x7B, 0x8C));
  QPolygonF right({QPointF(6, 4), QPointF(11, 8), QPointF(6, 12)});
  QPolygonF down({QPointF(16 + 4, 6), QPointF(16 + 12, 6), QPointF(16 + 8, 11)});
  p.drawPolygon(right);
  p.drawPolygon(down);
  return image;
}

// The outline starts at the bottom-left, rounds both top corners with quadratic curves through the
// corner point, and ends at the bottom-right without closing, so the pen draws no bottom edge
// while the brush still fills the shape as if closed.
void Tab(QPainter& p, QRectF r, QColor top, QColor bottom, QColor edge) {
  QPainterPath path;
  const qreal radius = 4;
  path.moveTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + radius);
  path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
  path.lineTo(r.right() - radius, r.top());
  path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
  path.lineTo(r.right(), r.bottom());
  QLinearGradient gradient(r.topLeft(), r.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  p.setPen(QPen(edge, 1));
  p.setBrush(gradient);
  p.drawPath(path);
}

// Tab backgrounds: normal in 4..19, hot in 28..43, selected in 49..71, all 38 high.
QImage TabBitmap() {
  QImage image = Blank(72, 38);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Each tab lies inside the band named above and matches a source rectangle in the gallery
  // layout: 4.5..18.5 sits in 4..19, and 28.5..42.5 in 28..43.
  Tab(p, QRectF(4.5, 2.5, 14, 36), QColor(0xF4, 0xF7, 0xFA), QColor(0xDD, 0xE5, 0xEE), kBorder);
  Tab(p, QRectF(28.5, 2.5, 14, 36), QColor(0xFF, 0xFF, 0xFF), QColor(0xE3, 0xEF, 0xFB), kBlueLight);
  // The selected tab starts at y 0.5 and is 38 high, against 2.5 and 36 for the others, so it
  // stands two pixels taller; it is also wider, at 21.
  Tab(p, QRectF(49.5, 0.5, 21, 38), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), kBlue);
  p.setPen(QPen(kBlue, 2));
  // A 2-pixel blue line along the selected tab's top, from x 52 to 68.
  p.drawLine(QPointF(52, 1.5), QPointF(68, 1.5));
  return image;
}

// Close glyphs of 12 x 12: normal, hot, pushed.
QImage TabClose() {
  // 36 = 3 cells × 12, picked by the gallery's source rectangles 0,0,12,12 through 24,0,36,12. The
  // normal cell's circle is transparent, so only its grey cross shows.
  QImage image = Blank(36, 12);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor circles[] = {Qt::transparent, QColor(0xE0, 0x4B, 0x4B), QColor(0xB0, 0x30, 0x30)};
  const QColor crosses[] = {QColor(0x70, 0x7C, 0x88), Qt::white, Qt::white};
  for (int cell = 0; cell < 3; ++cell) {
    qreal x = cell * 12;
    p.setPen(Qt::NoPen);
    p.setBrush(circles[cell]);
    p.drawEllipse(QRectF(x + 0.5, 0.5, 11, 11));
    p.setPen(QPen(crosses[cell], 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x + 3.5, 3.5), QPointF(x + 8.5, 8.5));
    p.drawLine(QPointF(x + 8.5, 3.5), QPointF(x + 3.5, 8.5));
  }
  return image;
}

// Selected list row: stretched with corners 2,1,2,1.
QImage TreeHot() {
  // RGB32 without alpha, since the gradient covers every pixel and main saves this image as BMP.
  QImage image(12, 24, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient gradient(0, 0, 0, 24);
  gradient.setColorAt(0, QColor(0xDD, 0xEC, 0xFD));
  gradient.setColorAt(1, QColor(0xC2, 0xDC, 0xFA));
  p.fillRect(image.rect(), gradient);
  p.setPen(QColor(0x7D, 0xA2, 0xCE));
  // With a 1-pixel pen, drawRect(0, 0, 11, 23) outlines 12 × 24 pixels, which is the outermost
  // ring of the whole image.
  p.drawRect(0, 0, 11, 23);
  return image;
}

// Province rows of the city tree: a light band with a darker base line.
QImage TreeTop() {
  QImage image = Blank(12, 28);
  QPainter p(&image);
  QLinearGradient gradient(0, 0, 0, 28);
  gradient.setColorAt(0, QColor(0xF7, 0xFA, 0xFD));
  gradient.setColorAt(1, QColor(0xD8, 0xE4, 0xF0));
  p.fillRect(image.rect(), gradient);
  p.setPen(QColor(0xB4, 0xC4, 0xD6));
  // The base line on y 27 is the last of the 28 rows.
  p.drawLine(0, 27, 11, 27);
  return image;
}

// Window close button, 3 cells of 36 x 36 on a dark caption: normal, hot, pushed.
QImage SysClose() {
  // 108 = 3 cells × 36. The cross runs from 13 to 23 in each cell, centred on 18, and the normal
  // cell keeps a transparent back.
  QImage image = Blank(108, 36);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor backs[] = {Qt::transparent, QColor(0xE0, 0x4B, 0x4B), QColor(0xB0, 0x30, 0x30)};
  for (int cell = 0; cell < 3; ++cell) {
    qreal x = cell * 36;
    p.fillRect(QRectF(x, 0, 36, 36), backs[cell]);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x + 13, 13), QPointF(x + 23, 23));
    p.drawLine(QPointF(x + 23, 13), QPointF(x + 13, 23));
  }
  return image;
}

// A push button, 3 cells of 20 x 32 (normal, hot, pushed), scaled with corners 5,5,5,5.
QImage PrimaryButton() {
  // Cells: normal, hot, pushed, disabled (a washed-out blue, so a refused click is expected).
  QImage image = Blank(80, 32);
  // The 80-pixel width holds the four 20-wide cells the loop below draws, the fourth being the
  // washed-out one.
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor tops[] = {QColor(0x4A, 0x8C, 0xD8), QColor(0x62, 0xA2, 0xEA), QColor(0x2A, 0x62, 0xA8),
                         QColor(0xB4, 0xC6, 0xDA)};
  const QColor bottoms[] = {QColor(0x2F, 0x6F, 0xB8), QColor(0x3C, 0x80, 0xCC), QColor(0x24, 0x58, 0x98),
                            QColor(0xA0, 0xB3, 0xC8)};
  for (int cell = 0; cell < 4; ++cell) {
    // Half-pixel offsets and a 19 × 31 size keep each 1-pixel rounded outline inside its 20 × 32
    // cell; cell 2, for example, spans x 40.5 to 59.5.
    QRectF r(cell * 20 + 0.5, 0.5, 19, 31);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, tops[cell]);
    gradient.setColorAt(1, bottoms[cell]);
    // Each cell's edge is its bottom colour darkened by a factor of 1.15.
    p.setPen(QPen(bottoms[cell].darker(115), 1));
    p.setBrush(gradient);
    p.drawRoundedRect(r, 4, 4);
  }
  return image;
}

// The program's icon: a blue rounded square with a white lorry.
QImage AppIcon(int size) {
  QImage image = Blank(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // All shapes are given in a 64-unit square and scaled by size / 64, so AppIcon(256) draws
  // everything four times larger.
  p.scale(size / 64.0, size / 64.0);
  QLinearGradient gradient(0, 0, 0, 64);
  gradient.setColorAt(0, kBlueLight);
  gradient.setColorAt(1, kBlue);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(10, 20, 28, 20), 2, 2);  // cargo box
  p.drawPolygon(QPolygonF(
      {QPointF(40, 26), QPointF(50, 26), QPointF(56, 33), QPointF(56, 40), QPointF(40, 40)}));  // cab
  p.setBrush(kBlue);
  p.drawPolygon(QPolygonF({QPointF(43, 29), QPointF(49, 29), QPointF(52, 33), QPointF(43, 33)}));  // window
  p.setBrush(Qt::white);
  // Each wheel is a white disc of radius 5 with a blue disc of radius 2 drawn over it, leaving a
  // white ring.
  p.drawEllipse(QPointF(19, 45), 5, 5);
  p.drawEllipse(QPointF(47, 45), 5, 5);
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(19, 45), 2, 2);
  p.drawEllipse(QPointF(47, 45), 2, 2);
  return image;
}

// The message box icons: a round badge with a mark, in the program's blue (information) or its
// amber (question).
QImage MessageIcon(QColor color, const QString& mark) {
  const int size = 48;
  QImage image = Blank(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, size);
  gradient.setColorAt(0, color.lighter(125));
  gradient.setColorAt(1, color);
  p.setPen(QPen(color.darker(115), 1.5));
  p.setBrush(gradient);
  // Inset by 3 so the circle and its 1.5-wide pen stay inside the 48 × 48 image.
  p.drawEllipse(QRectF(3, 3, size - 6, size - 6));
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(28);
  p.setFont(font);
  p.setPen(Qt::white);
  // The mark is centred on the whole image, which is also the centre of the badge.
  p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, mark);
  return image;
}

bool Save(const QImage& image, const QString& folder, const char* name, const char* format = "PNG") {
  QString path = folder + "/" + name;
  // The format is passed explicitly rather than taken from the file's suffix; main relies on this
  // to write tree_hot.bmp as BMP.
  if (!image.save(path, format)) {
    std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <skin folder>\n", argv[0]);
    return 2;
  }
  // The application object is created after the argument check and before any drawing, because
  // MessageIcon sets a QFont, which needs a GUI application.
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  // The && chain stops at the first failed save, so the later images are neither drawn nor written
  // and main returns 1.
  bool ok = Save(CheckboxStrip(), folder, "imagelist.checkbox.png") &&
            Save(CheckboxPressed(), folder, "checkbox_p.png") &&
            Save(MenuSelect(), folder, "menu_select.png") && Save(TreeExpand(), folder, "tree_expand.png") &&
            Save(TabBitmap(), folder, "bitmap.tab.png") && Save(TabClose(), folder, "tab_close.png") &&
            Save(TreeHot(), folder, "tree_hot.bmp", "BMP") && Save(TreeTop(), folder, "tree_top.png") &&
            Save(SysClose(), folder, "sys_close.png") &&
            Save(PrimaryButton(), folder, "button_primary.png") &&
            Save(AppIcon(64), folder, "app_icon.png") && Save(AppIcon(256), folder, "app_icon_256.png") &&
            Save(MessageIcon(kBlue, "i"), folder, "msg_information.png") &&
            Save(MessageIcon(QColor(0xE0, 0x8A, 0x1E), "?"), folder, "msg_question.png");
  return ok ? 0 : 1;
}

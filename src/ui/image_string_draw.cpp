// Loading and drawing of skin images named by image-attribute strings.
#include <qdrawutil.h>

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <map>
#include <string>

#include "ui/image_string_internal.h"
#include "ui/skin_folder.h"

namespace ui {
namespace {

// Images are used on the user-interface thread only.
std::map<std::string, QPixmap>& Cache() {
  static std::map<std::string, QPixmap> cache;
  return cache;
}

}  // namespace

// The cache is keyed by the path SkinFile gives, so each file is read from disk once until
// ClearSkinImageCache.
const QPixmap* SkinImage(const std::string& file) {
  const std::string path = SkinFile(file).string();
  if (path.empty()) return nullptr;  // a name that would leave the skin folder
  auto& cache = Cache();
  auto it = cache.find(path);
  if (it == cache.end()) {
    QPixmap pixmap;
    pixmap.load(QString::fromStdString(path));
    it = cache.emplace(path, pixmap).first;  // a failed load is remembered too
  }
  // A failed load leaves a null pixmap in the cache, and every later call for that path returns
  // nullptr without trying again.
  return it->second.isNull() ? nullptr : &it->second;
}

void ClearSkinImageCache() {
  Cache().clear();
}

bool DrawImageString(QPainter& painter, const ImageString& image, const Rect& control_rect) {
  const QPixmap* pixmap = SkinImage(image.file);
  if (!pixmap) return false;
  QRect source = image.source ? QRect(image.source->left, image.source->top, image.source->Width(),
                                      image.source->Height())
                              : pixmap->rect();
  // Intersecting with the image keeps drawing inside it: source 4,0,19,38 on a 10-pixel-wide image
  // shrinks to x 4..10.
  source = source.intersected(pixmap->rect());
  QRect target(control_rect.left, control_rect.top, control_rect.Width(), control_rect.Height());
  // dest is relative to the control: dest 0,5,15,20 in a control at (100,50) draws at (100,55), 15
  // by 15.
  if (image.dest) {
    target = QRect(control_rect.left + image.dest->left, control_rect.top + image.dest->top,
                   image.dest->Width(), image.dest->Height());
  }
  // The file was read but there is nothing to draw, which still counts as success.
  if (source.isEmpty() || target.isEmpty()) return true;
  painter.save();
  // The clip keeps a dest larger than the control inside it; save and restore undo both the clip
  // and the opacity.
  painter.setClipRect(QRect(control_rect.left, control_rect.top, control_rect.Width(), control_rect.Height()),
                      Qt::IntersectClip);
  // Multiplies by the current opacity, so fade 128 on an opaque painter gives about 0.5.
  painter.setOpacity(painter.opacity() * image.fade / 255.0);
  const Rect& c = image.corner;
  if (c.left || c.top || c.right || c.bottom) {
    // Corners are parts of the source: never wider or taller than it, never negative.
    const auto fit = [](int v, int most) { return std::clamp(v, 0, most); };
    QMargins margins(fit(c.left, source.width()), fit(c.top, source.height()), fit(c.right, source.width()),
                     fit(c.bottom, source.height()));
    // The same margins apply to source and target, so the corners keep their pixel size and only
    // the middle stretches.
    qDrawBorderPixmap(&painter, target, margins, *pixmap, source, margins);
  } else {
    painter.drawPixmap(target, *pixmap, source);
  }
  painter.restore();
  return true;
}

// A string that does not parse returns false, just as an unreadable file does.
bool DrawImageString(QPainter& painter, std::string_view image_string, const Rect& control_rect) {
  ImageStringResult parsed = ParseImageString(image_string);
  if (!parsed.ok()) return false;
  return DrawImageString(painter, parsed.image, control_rect);
}

}  // namespace ui

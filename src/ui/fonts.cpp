#include "ui/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <map>
#include <tuple>

#include "ui/fonts_internal.h"

namespace ui {

void FontTable::Add(int id, const FontSpec& font_spec, bool is_default) {
  fonts_.emplace_back(id, font_spec);
  if (is_default) SetDefault(font_spec);
}

const FontSpec* FontTable::Find(int id) const {
  for (const auto& [font_id, font_spec] : fonts_) {
    if (font_id == id) return &font_spec;
  }
  return nullptr;
}

FontSpec FontTable::Default() const {
  if (has_default_) return default_;
  if (!fonts_.empty()) return fonts_.front().second;
  return FontSpec{};
}

namespace {

// Installed faces that carry Simplified Chinese glyphs, most preferred first.
const QStringList& CjkFaces() {
  static const QStringList faces = [] {
    QStringList wanted = {"WenQuanYi Micro Hei", "Noto Sans CJK SC",    "Noto Sans SC",
                          "Source Han Sans SC",  "Droid Sans Fallback", "AR PL UMing CN"};
    QStringList installed;
    const QStringList families = QFontDatabase::families();
    for (const QString& face : wanted) {
      if (families.contains(face, Qt::CaseInsensitive)) installed << face;
    }
    return installed;
  }();
  return faces;
}

}  // namespace

void InstallFaceSubstitutions() {
  static bool done = false;
  if (done) return;
  done = true;
  const QStringList& faces = CjkFaces();
  if (faces.isEmpty()) return;
  for (const char* name :
       {"宋体", "微软雅黑", "新宋体", "黑体", "SimSun", "Microsoft YaHei", "NSimSun", "SimHei"}) {
    QFont::insertSubstitutions(QString::fromUtf8(name), faces);
  }
}

namespace {
using FontKey = std::tuple<QString, int, bool, bool, bool>;
std::map<FontKey, QFont>& FontCache() {
  static std::map<FontKey, QFont> cache;
  return cache;
}

// The face a named face is drawn in. A face the system names but this machine lacks goes straight
// to its CJK substitute, so glyph lookup never falls back to a face without Chinese; so does any
// other name this machine lacks. Looked up once per name, for at most kMaxCachedFonts names.
QString UsedFace(const std::string& named) {
  static std::map<std::string, QString> used;
  if (auto found = used.find(named); found != used.end()) return found->second;
  InstallFaceSubstitutions();
  QString face = QString::fromStdString(named);
  if (face.isEmpty() || !QFontDatabase::hasFamily(face)) {
    const QStringList subs = face.isEmpty() ? QStringList() : QFont::substitutes(face);
    if (!subs.isEmpty()) {
      face = subs.front();
    } else if (!CjkFaces().isEmpty()) {
      face = CjkFaces().front();
    }
  }
  if (used.size() >= kMaxCachedFonts) used.clear();  // names only: nobody holds them
  used.emplace(named, face);
  return face;
}
}  // namespace

void ClearFontCache() {
  FontCache().clear();
}

std::size_t CachedFontCount() {
  return FontCache().size();
}

bool TrimFontCache() {
  if (FontCache().size() <= kMaxCachedFonts) return false;
  FontCache().clear();
  return true;
}

const QFont& QtFont(const FontSpec& font_spec) {
  using Key = FontKey;
  auto& cache = FontCache();
  const QString face = UsedFace(font_spec.face);
  Key key{face, font_spec.pixel_size, font_spec.bold, font_spec.underline, font_spec.italic};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QFont font;
  if (!face.isEmpty()) font.setFamily(face);
  font.setPixelSize(font_spec.pixel_size > 0 ? font_spec.pixel_size : 12);
  font.setBold(font_spec.bold);
  font.setUnderline(font_spec.underline);
  font.setItalic(font_spec.italic);
  return cache.emplace(key, font).first->second;
}

double TextWidth(const FontSpec& font_spec, std::string_view text) {
  return QFontMetricsF(QtFont(font_spec))
      .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

double LineHeight(const FontSpec& font_spec) {
  return QFontMetricsF(QtFont(font_spec)).height();
}

}  // namespace ui

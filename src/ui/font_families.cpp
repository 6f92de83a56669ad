// The installed Chinese-capable families under the names a Chinese reader knows them by. The font
// database of the toolkit lists every family under its first (mostly English) name only; the
// localized names come from fontconfig, which the toolkit also accepts as family names.
#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QString>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/fonts.h"

namespace ui {
namespace {

// Languages of a family name, best first, for a Simplified Chinese reader.
constexpr std::string_view kNameLanguages[] = {"zh-cn", "zh-sg", "zh"};

// The family name of the pattern in the best of kNameLanguages; its first name when none.
std::string ReadableFamilyName(FcPattern* pattern) {
  std::string first;
  size_t best_rank = std::size(kNameLanguages);
  std::string best;
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    const std::string name(reinterpret_cast<const char*>(family));
    if (i == 0) first = name;
    FcChar8* language = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILYLANG, i, &language) != FcResultMatch) continue;
    const std::string_view lang(reinterpret_cast<const char*>(language));
    for (size_t rank = 0; rank < best_rank; ++rank) {
      if (lang == kNameLanguages[rank]) {
        best_rank = rank;
        best = name;
        break;
      }
    }
  }
  return best.empty() ? first : best;
}

}  // namespace

std::vector<std::string> InstalledFontFamilies() {
  std::vector<std::string> names;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> wanted(
      FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn")), &FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr), &FcObjectSetDestroy);
  if (!wanted || !objects) return names;
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, wanted.get(), objects.get()), &FcFontSetDestroy);
  if (!fonts) return names;
  for (int i = 0; i < fonts->nfont; ++i) {
    const std::string name = ReadableFamilyName(fonts->fonts[i]);
    // Only names the toolkit resolves to the face are offered; a private face is not the user's.
    const QString family = QString::fromStdString(name);
    if (name.empty() || !QFontDatabase::hasFamily(family) || QFontDatabase::isPrivateFamily(family)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace ui

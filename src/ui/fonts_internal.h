#pragma once
// Toolkit internals: the Qt font of a font description. Only src/ui and src/ui/testing include it.
#include <QFont>

#include "ui/fonts.h"

namespace ui {

// The Qt font for a font description (cached until ClearFontCache; the face is mapped through the
// substitutions).
const QFont& QtFont(const FontSpec& font_spec);

// Empties the font cache when it holds more than kMaxCachedFonts; true when it did, and then
// everything keyed by a cached font must go too. Call it only where no font of the cache is held
// (before a layout, not during one).
bool TrimFontCache();

}  // namespace ui

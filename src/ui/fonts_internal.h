#pragma once
// Toolkit internals: the Qt font of a font description. Only src/ui and src/ui/testing include it.
#include <QFont>

#include "ui/fonts.h"

namespace ui {

// The Qt font for a font description (cached until ClearFontCache; the face is mapped through the
// substitutions).
const QFont& QtFont(const FontSpec& font_spec);

}  // namespace ui

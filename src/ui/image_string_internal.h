#pragma once
// Toolkit internals: skin images as Qt pixmaps and drawing image strings with a Qt painter. Only
// src/ui and src/ui/testing include it; controls draw through ui::Painter.
#include <QPainter>
#include <QPixmap>
#include <string>
#include <string_view>

#include "ui/image_string.h"

namespace ui {

// The image file of the skin folder, cached; nullptr when it cannot be read.
const QPixmap* SkinImage(const std::string& file);

// Draws the image into the control rectangle: the source part goes to dest (offset by the
// control's top-left) or to the whole rectangle, scaled with its corners kept.
// False when the file cannot be read.
bool DrawImageString(QPainter& painter, const ImageString& image, const Rect& control_rect);
bool DrawImageString(QPainter& painter, std::string_view image_string, const Rect& control_rect);

}  // namespace ui

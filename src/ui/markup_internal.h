#pragma once
// Toolkit internals: drawing marked-up text with a Qt painter. Only src/ui and src/ui/testing
// include it; controls draw through ui::Painter::DrawMarkup.
#include <QPainter>
#include <string_view>
#include <vector>

#include "ui/markup.h"

namespace ui {

// Draws the text inside the rectangle, clipped to it; fills links with the areas of links.
void DrawMarkup(QPainter& painter, std::string_view markup, const Rect& rect, const MarkupStyle& style,
                std::vector<LinkArea>* links = nullptr);

}  // namespace ui

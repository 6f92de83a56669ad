#pragma once
// Paints one row of a message list: composes its text (row_text.h), measures it word-wrapped in
// the list's width, draws the selected-row image, the text and the separator line.
#include "mainwindow/feed/message_element.h"
#include "mainwindow/message_list/message_owner.h"
#include "ui/geometry.h"
#include "ui/painter.h"

namespace message_list {

// Space around the text of a row, on every side.
inline constexpr int kRowTextMargin = 5;

// Paints the row with its top at `top` across [left, left + width) and returns its rectangle:
// the text's height plus twice the margin. A placeholder reserves one line of the list font and
// draws no text. The row keeps the composed text as its display text.
ui::Rect PaintRow(ui::Painter& painter, feed::CMessageElementUI& row, const IMessageOwnerUI& owner, int left,
                  int top, int width);

}  // namespace message_list

/*
 * Paints one list row and returns its rectangle. It sets the row's display text to the composed
 * text, or the placeholder text, then measures it word-wrapped and draws, in order, the
 * selected-row image, the text and the separator.
 */
#include "mainwindow/message_list/row_painter.h"

#include <algorithm>

#include "mainwindow/message_list/row_text.h"
#include "ui/markup.h"

namespace message_list {

ui::Rect PaintRow(ui::Painter& painter, feed::CMessageElementUI& row, const IMessageOwnerUI& owner, int left,
                  int top, int width) {
  bool placeholder = row.IsPlaceholder();
  // The composed text is stored on the row, so NoticeOfRow can reuse what the list last painted.
  row.SetDisplayText(placeholder ? PlaceholderText(owner) : ComposeRowText(row, owner));

  ui::MarkupStyle style;
  style.font = ui::FontSpec{owner.FontFace(), owner.FontSize()};
  // The alpha byte is forced to opaque and any alpha in the owner's colour is dropped.
  style.color = 0xFF000000u | (owner.MessageColor() & 0xFFFFFFu);
  style.word_wrap = true;
  // Measured in the width the text is drawn in, so that no wrapped line is cut off at the bottom.
  int text_width = std::max(1, width - 2 * kRowTextMargin);
  int height = ui::MeasureMarkup(row.DisplayText(), text_width, style);
  // For example, if MeasureMarkup returns 20 for a width of 400 (text width 390), the row spans
  // top to top + 30.
  ui::Rect rect{left, top, left + width, top + height + 2 * kRowTextMargin};

  std::string image = owner.SelectedRowImage();
  // The image is drawn before the text, so the text lies on top of it.
  if (row.Selected() && !image.empty()) painter.DrawImage(image, rect);
  if (!placeholder) {
    ui::Rect text_rect{rect.left + kRowTextMargin, rect.top + kRowTextMargin, rect.right - kRowTextMargin,
                       rect.bottom - kRowTextMargin};
    painter.DrawMarkup(row.DisplayText(), text_rect, style);
  }
  uint32_t separator = owner.SeparatorColor() & 0xFFFFFFu;
  if (separator != 0) {
    // The separator sits on the rectangle's last pixel row, inside the returned height, so the
    // next row starts below it.
    painter.DrawLine({rect.left, rect.bottom - 1}, {rect.right - 1, rect.bottom - 1},
                     0xFF000000u | separator);
  }
  return rect;
}

}  // namespace message_list

/*
 * Draws text inside TextRect, either plain with the control's font and alignment or as markup.
 * Markup painting records the link areas, and OnMouse hit-tests them to raise "link" when a left
 * press and release land on the same link. Links always reflect the last paint.
 */
#include "ui/controls/label.h"

#include <cmath>

#include "ui/fonts.h"
#include "ui/painter.h"

namespace ui {

Label::Label(std::string class_name) : Control(std::move(class_name)) {}

Color Label::CurrentTextColor() const {
  // A color of 0 means unset, and each case has its own fallback.
  if (!IsEnabled()) return DisabledTextColor() ? DisabledTextColor() : 0xFFA7A6AA;
  return TextColor() ? TextColor() : 0xFF000000;
}

void Label::PaintText(Painter& painter, Color color) {
  const std::string text = Text();
  // Cleared on each paint, so links from an older paint are never hit. Empty text leaves none.
  links_.clear();
  if (text.empty()) return;
  Rect rect = TextRect();
  if (ShowHtml()) {
    painter.DrawMarkup(text, rect, TextStyle(color), &links_);
  } else {
    painter.DrawText(text, rect, Font(), color, TextAlign());
  }
}

bool Label::TextFits(const std::string& text) const {
  const int room = TextRect().Width();
  if (ShowHtml()) return MeasureMarkupWidth(text, TextStyle(0)) <= room;
  // Width is rounded up. For example, a width of 99.2 needs 100 and does not fit a room of 99.
  return std::ceil(TextWidth(Font(), text)) <= room;
}

void Label::Paint(Painter& painter) {
  PaintBackground(painter);
  PaintText(painter, CurrentTextColor());
  PaintBorder(painter);
}

std::string Label::LinkTarget(int index) const {
  for (const LinkArea& link : links_) {
    if (link.index == index) return link.target;
  }
  return std::string();
}

bool Label::OnMouse(const MouseEvent& event) {
  // Without links or while disabled, nothing is consumed.
  if (links_.empty() || !IsEnabled()) return false;
  const LinkArea* link = LinkAt(links_, event.pos);
  if (event.kind == MouseEvent::Kind::kPress && event.button == MouseEvent::kLeft) {
    pressed_link_ = link ? link->index : -1;
    return link != nullptr;
  }
  if (event.kind == MouseEvent::Kind::kRelease && event.button == MouseEvent::kLeft) {
    int pressed = pressed_link_;
    pressed_link_ = -1;
    // The release must hit the link that was pressed. A press off every link stores -1 and matches
    // nothing.
    if (link && link->index == pressed) {
      Notify("link", link->index, 0);
      return true;
    }
  }
  return false;
}

Text::Text() : Label("Text") {
  SetAttribute("wordbreak", "true");
  SetAttribute("showhtml", "true");
  SetAttribute("valign", "top");
}

}  // namespace ui

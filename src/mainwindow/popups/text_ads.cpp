/*
 * Implements two custom controls, a one-line advert text that can carry a link and a container
 * that shows one of its adverts. The element sizes itself to its text: any change to the text,
 * font size or an attribute that affects width calls FitWidth, which measures the text through
 * EstimateSize with unbounded room. Painting and mouse handling use the same measured width and
 * the state (pushed, hot, focused) to pick the colour and underline. The layout reads each
 * element's measured width to place it, and CreateTextAdControl maps layout names to the two
 * classes.
 */
#include "mainwindow/popups/text_ads.h"

#include <algorithm>
#include <cmath>

#include "mainwindow/popups/link_opener.h"
#include "ui/painter.h"
#include "ui/window.h"

namespace popups {
namespace {

// The unbounded room used for measuring, so the text's own width is never cut.
constexpr int kUnbounded = 9999;
constexpr const char* kAdFace = "微软雅黑";

std::string FaceMarkup(int size, const std::string& text) {
  return "{f " + std::string(kAdFace) + " " + std::to_string(size) + "}" + text + "{/f}";
}

}  // namespace

CTextAdElementUI::CTextAdElementUI() {
  // One line, vertically centred, marked up; the hover colour shows only over a link.
  SetAttribute("align", "left");
  SetAttribute("valign", "vcenter");
  SetAttribute("showhtml", "true");
  SetAttribute("hottextcolor", "#FF0000FF");
}

void CTextAdElementUI::SetText(const std::string& text) {
  // Leaving an unchanged text alone avoids a needless measure and width change.
  if (text == Text()) return;
  ui::Button::SetText(text);
  FitWidth();
}

void CTextAdElementUI::SetLink(const std::string& link) {
  link_ = link;
  UpdateCursor();
  Invalidate();
}

void CTextAdElementUI::SetFontSize(int size) {
  font_size_ = size;
  FitWidth();
  Invalidate();
}

void CTextAdElementUI::AttachTo(ui::Window* window, ui::Container* parent) {
  ui::Button::AttachTo(window, parent);
  UpdateCursor();
  FitWidth();
}

ui::AttributeStatus CTextAdElementUI::SetAttr(const std::string& name, const std::string& value) {
  // This colour is kept by the element itself, and a value that cannot be parsed is rejected
  // without changing it.
  if (name == "focusedtextcolor") {
    auto c = ui::ParseColor(value);
    if (!c) return ui::AttributeStatus::kBadValue;
    focused_text_color_ = *c;
    Invalidate();
    return ui::AttributeStatus::kApplied;
  }
  // Only attributes the base class accepted and that change the text's extent cause a new fit.
  ui::AttributeStatus status = ui::Button::SetAttr(name, value);
  if (status == ui::AttributeStatus::kApplied &&
      (name == "font" || name == "textpadding" || name == "showhtml" || name == "height")) {
    FitWidth();
  }
  return status;
}

ui::Size CTextAdElementUI::EstimateSize(ui::Size available) const {
  const ui::Rect padding = ui::ParseRect(Attribute("textpadding")).value_or(ui::Rect{});
  // The fixed width widens the room when it is larger than the available width. Example: available
  // 9999 with padding 4 on each side gives 9991 of room.
  const int right = std::max(available.width, FixedWidth()) - padding.right;
  const int room = std::max(0, right - padding.left);
  int width = 0;
  int height = 0;
  if (ShowHtml()) {
    ui::MarkupStyle style = TextStyle(0xFF000000);
    style.word_wrap = false;
    const std::string markup = FaceMarkup(font_size_, Text());
    // Drawn text is shaped as a whole and can come out wider than the sum of its rounded glyph
    // advances: the wider of the two keeps the last letters from being cut off.
    ui::FontSpec face = style.font;
    face.face = kAdFace;
    face.pixel_size = font_size_;
    const int shaped = static_cast<int>(std::ceil(ui::TextWidth(face, ui::MarkupToPlainText(Text()))));
    // The width never exceeds the room, even when the shaped width is larger.
    width = std::min(room, std::max(ui::MeasureMarkupWidth(markup, style), shaped));
    // The height is measured with no word wrap, so it is a single line measured within the room.
    height = ui::MeasureMarkup(markup, room, style);
  } else {
    // Without markup the text is measured in the control's own font, and a single line height is
    // used.
    width = std::min(room, static_cast<int>(std::ceil(ui::TextWidth(Font(), Text()))));
    height = static_cast<int>(std::ceil(ui::LineHeight(Font())));
  }
  ui::Size size{width + padding.left + padding.right, height + padding.top + padding.bottom};
  // A fixed height replaces the measured one, though the width stays measured.
  if (FixedHeight() > 0) size.height = FixedHeight();
  return size;
}

void CTextAdElementUI::FitWidth() {
  if (Text().empty()) return;  // an empty text paints nothing and keeps its place
  // The width is at least 1, and it is set only when it changed, so a fixed width of 0 never comes
  // from here.
  const int width = std::max(1, EstimateSize(ui::Size{kUnbounded, kUnbounded}).width);
  if (width != FixedWidth()) SetFixedWidth(width);
}

void CTextAdElementUI::UpdateCursor() {
  SetCursor(link_.empty() ? ui::CursorShape::kDefault : ui::CursorShape::kPointingHand);
}

ui::Color CTextAdElementUI::DrawnColor() const {
  ui::Color color = CurrentTextColor();  // 0 stands for the window's colours
  // Precedence is a pushed colour, then the hover colour (only over a link), then the focus
  // colour; a colour of 0 counts as unset and falls through.
  if (IsPushed() && pushed_text_color_) {
    color = pushed_text_color_;
  } else if (IsHot() && HotTextColor() && !link_.empty()) {
    color = HotTextColor();
  } else if (HasFocus() && focused_text_color_) {
    color = focused_text_color_;
  }
  return color;
}

std::string CTextAdElementUI::DrawnMarkup() const {
  std::string text = Text();
  // The underline follows the same test as the hover colour in DrawnColor, so the text is
  // underlined exactly when it turns the hover colour.
  if (!(IsPushed() && pushed_text_color_) && IsHot() && HotTextColor() && !link_.empty()) {
    text = "{u}{l}" + text + "{/u}{/l}";
  }
  // Without markup the plain text is drawn, and the underline and face are dropped.
  return ShowHtml() ? FaceMarkup(font_size_, text) : Text();
}

void CTextAdElementUI::Paint(ui::Painter& painter) {
  PaintBackground(painter);
  const std::string& image = StateImage();
  if (!image.empty()) painter.DrawImage(image, LocalRect());
  if (!Text().empty()) {
    // The text keeps its own width, at the left or, aligned right, at the right edge.
    const int width = EstimateSize(ui::Size{kUnbounded, kUnbounded}).width;
    ui::Rect span = LocalRect();
    // The text span is cut to the measured width and laid against the left or the right edge.
    if (TextAlign() & ui::kAlignRight) {
      span.left = span.right - width;
    } else {
      span.right = span.left + width;
    }
    const ui::Rect padding = ui::ParseRect(Attribute("textpadding")).value_or(ui::Rect{});
    const ui::Rect text_rect{span.left + padding.left, span.top + padding.top, span.right - padding.right,
                             span.bottom - padding.bottom};
    const ui::Color color = DrawnColor();
    if (ShowHtml()) {
      ui::MarkupStyle style = TextStyle(color);
      style.word_wrap = false;
      style.center = false;
      painter.DrawMarkup(DrawnMarkup(), text_rect, style);
    } else {
      // The alignment's two lowest bits are replaced with kAlignLeft, because the span already
      // sits where the alignment puts it.
      painter.DrawText(Text(), text_rect, Font(), color, (TextAlign() & ~3u) | ui::kAlignLeft);
    }
  }
  PaintBorder(painter);
}

bool CTextAdElementUI::OnMouse(const ui::MouseEvent& event) {
  // The link opens on a left release that ends a press inside the control; the pushed state is
  // read before ui::Button::OnMouse handles the release.
  if (event.kind == ui::MouseEvent::Kind::kRelease && event.button == ui::MouseEvent::kLeft && IsEnabled() &&
      IsPushed() && !link_.empty() && LocalRect().Contains(event.pos)) {
    OpenLink(link_);
  }
  return ui::Button::OnMouse(event);
}

// A stack-kind container; the placement of its children comes from Arrange.
CTextAdLayoutUI::CTextAdLayoutUI() : ui::Container("CTextAdLayoutUI", ui::LayoutKind::kStack) {}

void CTextAdLayoutUI::Arrange() {
  const int height = LocalRect().Height();
  const ui::Rect inset = Params().inset;
  for (size_t i = 0; i < Count(); ++i) {
    ui::Control* child = ItemAt(i);
    if (!child->IsVisible()) {
      HideChild(*child);
      continue;
    }
    // An advert element takes its measured text width; any other child keeps its fixed width.
    int width = child->FixedWidth();
    if (auto* ad = dynamic_cast<CTextAdElementUI*>(child))
      width = ad->EstimateSize({kUnbounded, kUnbounded}).width;
    ui::Rect rect{inset.left, inset.top, inset.left + width, height - inset.bottom};
    // Each child other than the current one is moved up by the container's height. Example: with
    // height 30 and inset 0, such a child spans top -30 to bottom 0, out of sight.
    if (static_cast<int>(i) != current_index_) {
      rect.top -= height;
      rect.bottom -= height;
    }
    // Keeps each rectangle from inverting when the insets exceed the container's size.
    rect.right = std::max(rect.left, rect.right);
    rect.bottom = std::max(rect.top, rect.bottom);
    PlaceChild(*child, rect);
  }
  Invalidate();
}

std::unique_ptr<ui::Control> CreateTextAdControl(const std::string& class_name) {
  // Any other class name gives nullptr, which lets other factories handle it.
  if (class_name == "TextAdLayout") return std::make_unique<CTextAdLayoutUI>();
  if (class_name == "TextAdElement") return std::make_unique<CTextAdElementUI>();
  return nullptr;
}

}  // namespace popups

/*
 * Draws a button from a state image chosen by priority, with its text colored by state, and raises
 * "click" through Activate, either on a left release inside the button or on Space. Option builds
 * on this. With a group it behaves as a radio button: selecting it walks the window's whole
 * control tree and clears every other option with the same group. Without a group, each activation
 * toggles it. Activate always raises "click" before it changes the selection.
 */
#include "ui/controls/button.h"

#include <functional>

#include "ui/container.h"
#include "ui/painter.h"
#include "ui/window.h"

namespace ui {

// Defaults: focus by tab or click, and centered text.
Button::Button(std::string class_name) : Label(std::move(class_name)) {
  SetFocusPolicy(FocusPolicy::kTabAndClick);
  SetAttribute("align", "center");
}

// A bad "pushedtextcolor" value returns kBadValue and leaves the old color in place. Every other
// name goes to Label.
AttributeStatus Button::SetAttr(const std::string& name, const std::string& value) {
  if (name == "pushedtextcolor") {
    auto c = ParseColor(value);
    if (!c) return AttributeStatus::kBadValue;
    pushed_text_color_ = *c;
    return AttributeStatus::kApplied;
  }
  return Label::SetAttr(name, value);
}

// States are checked in priority order, and each one falls through when its image is empty. For
// example, a pushed button with no "pushedimage" but with a "hotimage" draws the hot image,
// because the hot check also holds while pushed.
const std::string& Button::StateImage() const {
  if (!IsEnabled() && !Image("disabledimage").empty()) return Image("disabledimage");
  if (IsPushed() && !Image("pushedimage").empty()) return Image("pushedimage");
  if ((IsHot() || IsPushed()) && !Image("hotimage").empty()) return Image("hotimage");
  if (HasFocus() && !Image("focusedimage").empty()) return Image("focusedimage");
  return Image("normalimage");
}

void Button::Paint(Painter& painter) {
  PaintBackground(painter);
  const std::string& image = StateImage();
  if (!image.empty()) painter.DrawImage(image, LocalRect());
  Color color = CurrentTextColor();
  // A color of 0 counts as unset. The pushed color beats the hot color. A disabled button keeps
  // CurrentTextColor, which is the disabled color.
  if (IsEnabled() && IsPushed() && pushed_text_color_)
    color = pushed_text_color_;
  else if (IsEnabled() && IsHot() && HotTextColor())
    color = HotTextColor();
  PaintText(painter, color);
  PaintBorder(painter);
}

bool Button::OnMouse(const MouseEvent& event) {
  // While disabled every event is declined, so the hot and pushed states stay as they are.
  if (!IsEnabled()) return false;
  switch (event.kind) {
    case MouseEvent::Kind::kEnter:
      SetHot(true);
      Invalidate();
      return true;
    case MouseEvent::Kind::kLeave:
      SetHot(false);
      Invalidate();
      return true;
    case MouseEvent::Kind::kPress:
    // A double click counts as a press, so the second click of a fast pair still pushes the button
    // and then activates it on release.
    case MouseEvent::Kind::kDoubleClick:
      if (event.button != MouseEvent::kLeft) return false;
      SetPushed(true);
      Invalidate();
      return true;
    case MouseEvent::Kind::kRelease: {
      // A release without an earlier press here is ignored. Releasing outside the button still
      // clears the pushed state but does not activate.
      if (event.button != MouseEvent::kLeft || !IsPushed()) return false;
      SetPushed(false);
      Invalidate();
      if (LocalRect().Contains(event.pos)) Activate();
      return true;
    }
    default:
      return false;
  }
}

bool Button::OnKey(const KeyEvent& event) {
  // Space activates at once, on the key press. Any other key is declined.
  if (event.key == KeyEvent::Key::kSpace && IsEnabled()) {
    Activate();
    return true;
  }
  return false;
}

void Button::Activate() {
  Notify("click");
}

Option::Option() : Button("Option") {}

AttributeStatus Option::SetAttr(const std::string& name, const std::string& value) {
  if (name == "group") {
    group_ = value;
    return AttributeStatus::kApplied;
  }
  if (name == "selected") {
    auto v = ParseBool(value);
    if (!v) return AttributeStatus::kBadValue;
    // Setting "selected" as an attribute raises no "selectchanged" for this option. Group peers it
    // clears still notify, and peers are cleared only once the option is in a window.
    Selected(*v, false);
    return AttributeStatus::kApplied;
  }
  if (name == "selectedtextcolor") {
    auto c = ParseColor(value);
    if (!c) return AttributeStatus::kBadValue;
    selected_text_color_ = *c;
    return AttributeStatus::kApplied;
  }
  return Button::SetAttr(name, value);
}

namespace {
// Depth-first walk that starts with the control itself. A control that is both an Option and a
// Container is visited first, then its children.
void ForEachOption(Control* control, const std::function<void(Option*)>& visit) {
  if (auto* option = dynamic_cast<Option*>(control)) visit(option);
  if (auto* container = dynamic_cast<Container*>(control)) {
    for (size_t i = 0; i < container->Count(); ++i) ForEachOption(container->ItemAt(i), visit);
  }
}
}  // namespace

void Option::Selected(bool selected, bool notify) {
  // Returning early on an unchanged state also ends the peer recursion, since clearing an already
  // cleared peer does nothing.
  if (selected_ == selected) return;
  selected_ = selected;
  // Only selecting clears peers. Deselecting a grouped option leaves the group with nothing
  // selected.
  if (selected && !group_.empty() && GetWindow() && GetWindow()->Root()) {
    ForEachOption(GetWindow()->Root(), [this](Option* other) {
      // Peers are always cleared with notification, whatever notify was passed here.
      if (other != this && other->group_ == group_) other->Selected(false, true);
    });
  }
  Invalidate();
  if (notify) Notify("selectchanged");
}

void Option::Activate() {
  Button::Activate();
  // A grouped option only ever becomes selected, so clicking the selected radio changes nothing.
  // An ungrouped one toggles.
  if (!group_.empty()) {
    Selected(true);
  } else {
    Selected(!selected_);
  }
}

const std::string& Option::StateImage() const {
  // "selectedhotimage" is used only when "selectedimage" is also set. A selected option without
  // "selectedimage" looks like a plain button.
  if (selected_ && !Image("selectedimage").empty()) {
    if (IsHot() && !Image("selectedhotimage").empty()) return Image("selectedhotimage");
    return Image("selectedimage");
  }
  return Button::StateImage();
}

void Option::Paint(Painter& painter) {
  // When selected and a selected text color is set, that color replaces the pushed and hot colors.
  // Otherwise the button's own painting applies.
  if (!selected_ || !selected_text_color_) {
    Button::Paint(painter);
    return;
  }
  PaintBackground(painter);
  const std::string& image = StateImage();
  if (!image.empty()) painter.DrawImage(image, LocalRect());
  PaintText(painter, selected_text_color_);
  PaintBorder(painter);
}

}  // namespace ui

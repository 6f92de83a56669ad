/*
 * Implements the base node of the control tree. Each control owns a Qt widget, either its own
 * ControlWidget for painted controls or one made elsewhere, and tags it so that accessibility
 * lookups find the control. Attributes arrive as name and value text through ApplyAttribute, which
 * lets the virtual SetAttr parse them and records the raw text only when it was applied. Size and
 * visibility changes make the parent container arrange again, while colour and image changes only
 * repaint. Notifications go to the window with a time and a cursor position, and timers and
 * RunLater run work later from the Qt event loop.
 */
#include "ui/control.h"

#include <QAccessible>
#include <QCursor>
#include <QDateTime>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "ui/accessibility_internal.h"
#include "ui/container.h"
#include "ui/control_widget_internal.h"
#include "ui/image_string.h"
#include "ui/painter.h"
#include "ui/window.h"

namespace ui {

// The widget is tagged at once: Qt asks for its accessibility interface as soon as anything about
// it changes, and keeps the first answer.
Control::Control(std::string class_name) : Control(std::move(class_name), nullptr) {
  // The delegating constructor runs with no widget, so the painted widget is made here; it keeps a
  // pointer back to this control, and the destructor deletes it.
  widget_ = new ControlWidget(this);
  TagControlWidget(widget_, this);
}

Control::Control(std::string class_name, QWidget* native)
    : class_name_(std::move(class_name)), widget_(native) {
  TagControlWidget(widget_, this);
}

Control::~Control() {
  // Timers are cleared first because their timeout lambdas capture this; deleting them stops any
  // further OnTimer call while the rest of the control is torn down.
  timers_.clear();
  TagControlWidget(widget_, nullptr);  // assistive technology no longer reaches this control
  // Only a ControlWidget holds a pointer to its control, so only it is detached before the widget
  // is deleted; its event handlers do nothing without a control.
  if (auto* painted = dynamic_cast<ControlWidget*>(widget_)) painted->Detach();
  delete widget_;
}

void Control::AttachTo(Window* window, Container* parent) {
  window_ = window;
  parent_ = parent;
  // The widget is tagged again once the window and parent are known.
  TagControlWidget(widget_, this);
}

namespace {

// Whether the text says something in words (a letter, a digit or a Chinese character) rather
// than only drawing a symbol ("×", "□", "—") that a screen reader cannot put into words.
bool HasWords(const std::string& utf8) {
  // For example, "×" or "—" gives false, while "OK" or "帐号" gives true.
  const QString text = QString::fromStdString(utf8);
  for (const QChar c : text) {
    if (c.isLetterOrNumber()) return true;
  }
  return false;
}

}  // namespace

// For text "<b>×</b>" the plain text is "×", which has no words, so a tooltip "Close" wins; with
// no tooltip the name stays "×", because only an empty text falls on to the label and then to the
// control's name.
std::string Control::AccessibleName() const {
  std::string name = MarkupToPlainText(Text());
  if ((name.empty() || !HasWords(name)) && !tooltip_.empty()) return tooltip_;
  if (name.empty()) name = LabelBeside();
  if (name.empty()) name = name_;
  return name;
}

std::string Control::LabelBeside() const {
  if (!parent_) return std::string();
  const Control* before = nullptr;
  // Siblings are walked in parent order up to this control, keeping the last visible one, so only
  // the nearest visible control before it can be its label.
  for (size_t i = 0; i < parent_->Count(); ++i) {
    const Control* child = parent_->ItemAt(i);
    if (child == this) break;
    if (child && child->IsVisible()) before = child;
  }
  if (!before || before->Role() != AccessibleRole::kLabel) return std::string();
  const std::string label = MarkupToPlainText(before->Text());
  return HasWords(label) ? label : std::string();
}

// The order differs from AccessibleName: the label the user sees comes before the tooltip, since
// these controls have no text of their own.
std::string Control::NameWithoutText() const {
  std::string name = LabelBeside();
  if (name.empty()) name = tooltip_;
  if (name.empty()) name = name_;
  return name;
}

void Control::AccessibleItemsChanged() {
  // Nothing is sent while no assistive technology is active, which spares building events that
  // nobody reads.
  if (!widget_ || !QAccessible::isActive()) return;
  QAccessibleEvent event(widget_, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

bool Control::AddChild(std::unique_ptr<Control>) {
  // The base control takes no children, so the child passed by value is destroyed here and the
  // caller learns so from false.
  return false;
}

void Control::SetText(const std::string& text) {
  // Setting the same text again returns early, which avoids both a repaint and a NameChanged
  // event.
  if (text == text_) return;
  text_ = text;
  Invalidate();
  if (widget_ && QAccessible::isActive()) {
    QAccessibleEvent event(widget_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
}

void Control::SetVisible(bool visible) {
  // An unchanged state returns early, so no container is arranged again for nothing.
  if (layout_.visible == visible) return;
  layout_.visible = visible;
  // A control in a container is shown by the container's layout; a root control directly. A
  // control not yet placed anywhere is left alone, or it would open as a window of its own.
  if (widget_ && !parent_ && widget_->parentWidget()) widget_->setVisible(visible);
  RelayoutParent();
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // Disabling clears the hover and pressed states, so a control disabled in the middle of a press
  // does not come back drawn hot or pushed.
  if (!enabled) {
    hot_ = false;
    pushed_ = false;
  }
  if (widget_) widget_->setEnabled(enabled);
  Invalidate();
}

void Control::SetToolTip(const std::string& tooltip) {
  tooltip_ = tooltip;
  // Tooltips are plain text: Qt would read one that looks like HTML as HTML (images, links).
  if (widget_)
    widget_->setToolTip(tooltip.empty() ? QString()
                                        : Qt::convertFromPlainText(QString::fromStdString(tooltip)));
  // The accessible name can come from the tooltip, so it is refreshed as well.
  RefreshAccessibleName(widget_);
}

void Control::SetFixedWidth(int width) {
  // Negative sizes are ignored silently here, whereas SetAttr reports them as a bad value.
  if (width < 0) return;
  layout_.fixed_width = width;
  RelayoutParent();
}

void Control::SetFixedHeight(int height) {
  if (height < 0) return;
  layout_.fixed_height = height;
  RelayoutParent();
}

void Control::SetTextColor(Color color) {
  text_color_ = color;
  Invalidate();
}

Rect Control::Pos() const {
  if (!widget_) return Rect{};
  // Rect holds right and bottom edges rather than a size: geometry at (10,20) of size 30x40 gives
  // {10,20,40,60}.
  QRect g = widget_->geometry();
  return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

Rect Control::ScreenRect() const {
  if (!widget_) return Rect{};
  // The origin is mapped to global coordinates, so the result stays right however deeply the
  // widget is nested.
  const QPoint origin = widget_->mapToGlobal(QPoint(0, 0));
  return Rect{origin.x(), origin.y(), origin.x() + widget_->width(), origin.y() + widget_->height()};
}

Rect Control::LocalRect() const {
  if (!widget_) return Rect{};
  return Rect{0, 0, widget_->width(), widget_->height()};
}

Rect Control::TextRect() const {
  // For a 100x30 control with text padding {4,2,4,2} the result is {4,2,96,28}.
  Rect r = LocalRect();
  return Rect{r.left + text_padding_.left, r.top + text_padding_.top, r.right - text_padding_.right,
              r.bottom - text_padding_.bottom};
}

FontSpec Control::Font() const {
  // A font id of -1 (the default) or one the window does not know gives the window's default font;
  // a control without a window gets a default FontSpec.
  if (window_) {
    if (font_id_ >= 0) {
      if (const FontSpec* font_spec = window_->Fonts().Find(font_id_)) return *font_spec;
    }
    return window_->Fonts().Default();
  }
  return FontSpec{};
}

MarkupStyle Control::TextStyle(Color color) const {
  MarkupStyle style;
  style.font = Font();
  // The font table is null while the control has no window.
  style.fonts = window_ ? &window_->Fonts() : nullptr;
  style.color = color;
  style.word_wrap = (align_ & kAlignWrap) != 0;
  style.center = (align_ & kAlignCenter) != 0;
  style.vcenter = (align_ & kAlignVCenter) != 0;
  return style;
}

void Control::SetFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const {
  return widget_ && widget_->hasFocus();
}

void Control::SetCursor(CursorShape shape) {
  if (!widget_) return;
  switch (shape) {
    case CursorShape::kDefault:
      // Unsetting the cursor, rather than setting an arrow, lets the parent widget's cursor show
      // through.
      widget_->unsetCursor();
      break;
    case CursorShape::kPointingHand:
      widget_->setCursor(Qt::PointingHandCursor);
      break;
    case CursorShape::kSizeVertical:
      widget_->setCursor(Qt::SizeVerCursor);
      break;
    case CursorShape::kSizeHorizontal:
      widget_->setCursor(Qt::SizeHorCursor);
      break;
  }
}

void Control::SetMouseTracking(bool on) {
  if (widget_) widget_->setMouseTracking(on);
}

void Control::SetFocusPolicy(FocusPolicy policy) {
  if (!widget_) return;
  // kTabAndClick maps to StrongFocus, which takes the focus from both Tab and a click.
  widget_->setFocusPolicy(policy == FocusPolicy::kNone    ? Qt::NoFocus
                          : policy == FocusPolicy::kClick ? Qt::ClickFocus
                                                          : Qt::StrongFocus);
}

void Control::SetTimer(int id, int interval_ms) {
  // Each id gets one QTimer, made on first use; calling again with the same id only restarts it
  // with the new interval, and an interval below 1, such as 0, becomes 1 ms.
  auto& timer = timers_[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [this, id] { OnTimer(id); });
  }
  timer->start(std::max(1, interval_ms));
}

void Control::KillTimer(int id) {
  // Stopped, not deleted: a handler of the tick may kill its own timer.
  auto it = timers_.find(id);
  if (it != timers_.end()) it->second->stop();
}

void Control::OnTimer(int id) {
  Notify("timer", id, 0);
}

void Control::RunLater(std::function<void()> task) {
  // The task holds life_ only weakly; once the control is destroyed and frees its shared_ptr, the
  // pointer expires and the queued task is skipped.
  std::weak_ptr<int> life = life_;
  QTimer::singleShot(0, [life, task = std::move(task)] {
    if (!life.expired()) task();
  });
}

Control* Control::FindControl(std::string_view name) {
  // The base control matches only itself; containers search their children as well.
  return name_ == name ? this : nullptr;
}

void Control::Invalidate() {
  if (widget_) widget_->update();
}

void Control::Notify(const std::string& type, int64_t wparam, int64_t lparam) {
  // Without a window there is nowhere to send it, so nothing is raised.
  if (!window_) return;
  Notification n;
  n.type = type;
  n.sender = this;
  n.timestamp = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
  n.wparam = wparam;
  n.lparam = lparam;
  if (widget_) {
    // The position is the cursor's at the time of sending, not that of any event, mapped into the
    // coordinates of the top-level window rather than the control.
    QPoint cursor = widget_->mapFromGlobal(QCursor::pos());
    QWidget* top = widget_->window();
    QPoint in_window = widget_->mapTo(top, cursor);
    n.pos = Point{in_window.x(), in_window.y()};
  }
  window_->SendNotify(n);
}

void Control::RelayoutParent() {
  // A control without a parent only repaints itself.
  if (parent_) parent_->Arrange();
  Invalidate();
}

std::string Control::Attribute(const std::string& name) const {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? std::string() : it->second;
}

const std::string& Control::Image(const std::string& key) const {
  // The static empty string lets a missing key still return a reference.
  static const std::string empty;
  auto it = attributes_.find(key);
  return it == attributes_.end() ? empty : it->second;
}

AttributeStatus Control::ApplyAttribute(const std::string& name, const std::string& value) {
  AttributeStatus status = SetAttr(name, value);
  // Only applied values are recorded, so Attribute returns the last value that was accepted, never
  // one that was refused.
  if (status == AttributeStatus::kApplied) attributes_[name] = value;
  return status;
}

AttributeStatus Control::SetAttr(const std::string& name, const std::string& value) {
  auto bad = AttributeStatus::kBadValue;
  auto applied = AttributeStatus::kApplied;
  if (name == "name") {
    name_ = value;
  } else if (name == "text") {
    SetText(value);
  } else if (name == "tooltip") {
    SetToolTip(value);
  } else if (name == "userdata" || name == "tag") {
    auto v = ParseInt(value);
    if (!v) return bad;
    tag_ = *v;
  } else if (name == "visible") {
    auto v = ParseBool(value);
    if (!v) return bad;
    SetVisible(*v);
  } else if (name == "enabled") {
    auto v = ParseBool(value);
    if (!v) return bad;
    SetEnabled(*v);
  } else if (name == "width" || name == "height") {
    auto v = ParseInt(value);
    // Negative sizes are reported as bad rather than ignored.
    if (!v || *v < 0) return bad;
    name == "width" ? SetFixedWidth(*v) : SetFixedHeight(*v);
  } else if (name == "minwidth" || name == "maxwidth" || name == "minheight" || name == "maxheight") {
    auto v = ParseInt(value);
    if (!v || *v < 0) return bad;
    // One reference selects the field to set, so all four names share the parse and range check.
    int& slot = name == "minwidth"    ? layout_.min_width
                : name == "maxwidth"  ? layout_.max_width
                : name == "minheight" ? layout_.min_height
                                      : layout_.max_height;
    slot = *v;
    RelayoutParent();
  } else if (name == "padding") {
    auto r = ParseRect(value);
    if (!r) return bad;
    layout_.padding = *r;
    RelayoutParent();
  } else if (name == "float") {
    auto v = ParseBool(value);
    if (!v) return bad;
    layout_.floating = *v;
    RelayoutParent();
  } else if (name == "pos") {
    auto r = ParseRect(value);
    if (!r) return bad;
    layout_.float_pos = *r;
    // Outside a float the rectangle also gives the size: a width of 100 and height 0 sets a fixed
    // width of 100 and keeps the previous fixed height.
    if (!layout_.floating) {
      // Outside a float the position gives the size, as designers expect.
      layout_.fixed_width = r->Width() > 0 ? r->Width() : layout_.fixed_width;
      layout_.fixed_height = r->Height() > 0 ? r->Height() : layout_.fixed_height;
    }
    RelayoutParent();
  } else if (name == "bkcolor" || name == "bordercolor" || name == "textcolor" || name == "hottextcolor" ||
             name == "disabledtextcolor") {
    auto c = ParseColor(value);
    if (!c) return bad;
    Color& slot = name == "bkcolor"        ? bk_color_
                  : name == "bordercolor"  ? border_color_
                  : name == "textcolor"    ? text_color_
                  : name == "hottextcolor" ? hot_text_color_
                                           : disabled_text_color_;
    slot = *c;
    Invalidate();
  } else if (name == "bordersize") {
    auto v = ParseInt(value);
    if (!v || *v < 0) return bad;
    border_size_ = *v;
    Invalidate();
  } else if (name == "bkimage" || name == "normalimage" || name == "hotimage" || name == "pushedimage" ||
             name == "selectedimage" || name == "disabledimage" || name == "focusedimage" ||
             name == "selectedhotimage" || name == "foreimage") {
    // An empty value clears the image, and any other value must parse. It is stored here as well
    // because Image reads attributes_ when painting.
    if (!value.empty() && !ParseImageString(value).ok()) return bad;
    attributes_[name] = value;
    Invalidate();
  } else if (name == "font") {
    auto v = ParseInt(value);
    if (!v) return bad;
    font_id_ = *v;
    Invalidate();
  } else if (name == "align" || name == "valign") {
    // The low two bits hold the horizontal alignment (mask 3) and the next two the vertical (mask
    // 12). "center" is horizontal for align and vertical for valign, and either name accepts both
    // kinds of keyword.
    if (value == "left")
      align_ = (align_ & ~3u) | kAlignLeft;
    else if (name == "align" && value == "center")
      align_ = (align_ & ~3u) | kAlignCenter;
    else if (value == "right")
      align_ = (align_ & ~3u) | kAlignRight;
    else if (value == "top")
      align_ = align_ & ~12u;
    else if (value == "vcenter" || (name == "valign" && value == "center"))
      align_ = (align_ & ~12u) | kAlignVCenter;
    else if (value == "bottom")
      align_ = (align_ & ~12u) | kAlignBottom;
    else
      return bad;
    Invalidate();
  } else if (name == "wordbreak" || name == "multiline") {
    auto v = ParseBool(value);
    if (!v) return bad;
    // Wrapping and the ellipsis are flags above the alignment bits, set or cleared without
    // touching them.
    align_ = *v ? (align_ | kAlignWrap) : (align_ & ~static_cast<unsigned>(kAlignWrap));
  } else if (name == "endellipsis") {
    auto v = ParseBool(value);
    if (!v) return bad;
    align_ = *v ? (align_ | kAlignEllipsis) : (align_ & ~static_cast<unsigned>(kAlignEllipsis));
  } else if (name == "showhtml") {
    auto v = ParseBool(value);
    if (!v) return bad;
    show_html_ = *v;
    Invalidate();
  } else if (name == "textpadding") {
    auto r = ParseRect(value);
    if (!r) return bad;
    text_padding_ = *r;
    Invalidate();
  } else if (name == "mouse" || name == "keyboard" || name == "menu" || name == "cursor" ||
             name == "shortcut" || name == "bkimageres") {
    // Accepted for compatibility with existing layouts; no effect here.
  } else {
    return AttributeStatus::kUnknown;
  }
  return applied;
}

void Control::PaintBackground(Painter& painter) {
  Rect r = LocalRect();
  // The top byte of a colour is its alpha, so a colour with zero alpha, such as the default 0, is
  // not filled.
  if (bk_color_ >> 24) painter.FillRect(r, bk_color_);
  const std::string& bk = Image("bkimage");
  if (!bk.empty()) painter.DrawImage(bk, r);
}

void Control::PaintBorder(Painter& painter) {
  // A border needs both a positive size and a colour with non-zero alpha.
  if (border_size_ > 0 && (border_color_ >> 24)) painter.DrawBorder(LocalRect(), border_color_, border_size_);
}

void Control::Paint(Painter& painter) {
  // The background comes first so that the border is drawn over it.
  PaintBackground(painter);
  PaintBorder(painter);
}

bool Control::OnMouse(const MouseEvent&) {
  // Returning false makes the widget ignore the event, so Qt passes it on to the parent widget.
  return false;
}

bool Control::OnKey(const KeyEvent&) {
  return false;
}

void Control::OnFocus(bool) {}

}  // namespace ui

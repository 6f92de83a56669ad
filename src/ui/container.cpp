/*
 * Keeps a Container's children in order, places their widgets with ui::Arrange, and adds an
 * optional vertical scroll bar; TabLayout shows only its selected child. Every change to the
 * children, the scroll position or a layout attribute ends in Arrange, which lays out all children
 * again. A child's widget is reparented and hidden when added, and appears only once Arrange gives
 * it a non-empty rect.
 */
#include "ui/container.h"

#include <QWidget>
#include <algorithm>

#include "ui/native_internal.h"

namespace ui {
namespace {
constexpr int kWheelStep = 40;
}  // namespace

Container::Container(std::string class_name, LayoutKind kind) : Control(std::move(class_name)) {
  params_.kind = kind;
}

Container::~Container() {
  // Children go first: their widgets are children of this control's widget.
  RemoveAll();
}

Control* Container::Add(std::unique_ptr<Control> child) {
  return AddAt(std::move(child), children_.size());
}

Control* Container::AddAt(std::unique_ptr<Control> child, size_t index) {
  if (!child) return nullptr;
  // An index past the end appends: AddAt(c, 99) with 3 children inserts at 3.
  index = std::min(index, children_.size());
  Control* raw = child.get();
  raw->AttachTo(GetWindow(), this);
  if (QWidget* widget = WidgetOf(raw)) {
    widget->setParent(WidgetOf(this));
    widget->setVisible(false);
  }
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  Arrange();
  return raw;
}

bool Container::Remove(Control* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      // ChildLeaving runs while the child is still alive. Erasing its unique_ptr then destroys it,
      // so the pointer passed in must not be used after a true result.
      ChildLeaving(*child);
      children_.erase(it);
      Arrange();
      return true;
    }
  }
  return false;
}

bool Container::SwapItems(size_t first, size_t second) {
  if (first >= children_.size() || second >= children_.size()) return false;
  std::swap(children_[first], children_[second]);
  Arrange();
  return true;
}

void Container::RemoveAll() {
  // Destroy from the back; a child may look at its siblings while going.
  while (!children_.empty()) {
    ChildLeaving(*children_.back());
    children_.pop_back();
  }
  Arrange();
}

int Container::IndexOf(const Control* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

Control* Container::FindControl(std::string_view name) {
  // Depth-first in child order, with this container first. The first match wins, so a later
  // duplicate name is never found.
  if (Name() == name) return this;
  for (const auto& child : children_) {
    if (Control* found = child->FindControl(name)) return found;
  }
  return nullptr;
}

void Container::AttachTo(Window* window, Container* parent) {
  Control::AttachTo(window, parent);
  for (const auto& child : children_) child->AttachTo(window, this);
}

LayoutItem Container::ItemOf(size_t index) const {
  return children_[index]->LayoutInfo();
}

void Container::EnableVScrollBar(bool enable) {
  vscroll_enabled_ = enable;
  // The bar is built only when this control already has a widget. Disabling destroys it, and
  // Arrange then uses the full width.
  if (enable && !scrollbar_ && WidgetOf(this)) {
    scrollbar_ = std::make_unique<VScrollBar>(*this);
    scrollbar_->OnUserMove([this](int) { Arrange(); });
  }
  if (!enable) scrollbar_.reset();
  Arrange();
}

int Container::ScrollPos() const {
  return scrollbar_ && scrollbar_->IsVisible() ? scrollbar_->Value() : 0;
}

int Container::ScrollRange() const {
  return scrollbar_ && scrollbar_->IsVisible() ? scrollbar_->Maximum() : 0;
}

void Container::SetScrollPos(int pos) {
  if (!scrollbar_) return;
  const int before = scrollbar_->Value();
  scrollbar_->SetValue(pos);
  // Arranges only when the value read back differs, so setting the current position again costs
  // nothing.
  if (scrollbar_->Value() != before) Arrange();
}

void Container::PlaceChild(Control& child, const Rect& rect) {
  if (QWidget* widget = WidgetOf(&child)) {
    widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    widget->show();
  }
}

void Container::HideChild(Control& child) {
  if (QWidget* widget = WidgetOf(&child)) widget->hide();
}

void Container::Arrange() {
  QWidget* w = WidgetOf(this);
  // A nested call while arranging_ is set returns at once, so one pass never re-enters itself.
  if (!w || arranging_) return;
  arranging_ = true;
  std::vector<LayoutItem> items;
  items.reserve(children_.size());
  for (size_t i = 0; i < children_.size(); ++i) items.push_back(ItemOf(i));
  Size area{w->width(), w->height()};
  params_.scroll_offset = 0;
  Arrangement arrangement = ui::Arrange(params_, area, items);
  if (scrollbar_) {
    // Content taller than the area is laid out again in the width beside the bar, since that width
    // may change the content height. The range is content height minus area height, so 500 px in
    // 200 px gives 300. A third pass applies the bar's value as scroll_offset.
    if (vscroll_enabled_ && arrangement.content_height > area.height && area.height > 0) {
      Size narrow{area.width - VScrollBar::kWidth, area.height};
      arrangement = ui::Arrange(params_, narrow, items);
      int range = std::max(0, arrangement.content_height - area.height);
      scrollbar_->SetMaximum(range);
      scrollbar_->SetSteps(area.height, kWheelStep);
      scrollbar_->Show(Rect{area.width - VScrollBar::kWidth, 0, area.width, area.height});
      params_.scroll_offset = scrollbar_->Value();
      arrangement = ui::Arrange(params_, narrow, items);
    } else {
      // When the content fits, the bar is hidden and reset to 0, so a later overflow starts at the
      // top.
      scrollbar_->Hide();
      scrollbar_->SetValue(0);
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    const Rect& r = arrangement.rects[i];
    if (!items[i].visible || r.Empty()) {
      HideChild(*children_[i]);
    } else {
      PlaceChild(*children_[i], r);
    }
  }
  arranging_ = false;
  w->update();
}

bool Container::OnMouse(const MouseEvent& event) {
  if (event.kind == MouseEvent::Kind::kWheel && scrollbar_ && scrollbar_->IsVisible()) {
    // One wheel notch of 120 scrolls 40 px, and a positive delta moves toward the top. A delta
    // smaller than one notch divides to 0 and does not scroll.
    SetScrollPos(ScrollPos() - event.wheel_delta / 120 * kWheelStep);
    return true;
  }
  return false;
}

AttributeStatus Container::SetAttr(const std::string& name, const std::string& value) {
  if (name == "inset") {
    auto r = ParseRect(value);
    if (!r) return AttributeStatus::kBadValue;
    params_.inset = *r;
  } else if (name == "childpadding") {
    auto v = ParseInt(value);
    if (!v) return AttributeStatus::kBadValue;
    params_.child_padding = *v;
  } else if (name == "vscrollbar") {
    auto v = ParseBool(value);
    if (!v) return AttributeStatus::kBadValue;
    EnableVScrollBar(*v);
  } else if (name == "hscrollbar" || name == "scrollstepsize" || name == "mouseChild") {
    // Accepted without effect.
    return AttributeStatus::kApplied;
  } else if (name == "columns") {
    auto v = ParseInt(value);
    if (!v || *v < 0) return AttributeStatus::kBadValue;
    params_.columns = *v;
  } else if (name == "itemsize") {
    auto s = ParseSize(value);
    if (!s) return AttributeStatus::kBadValue;
    params_.item_size = *s;
  } else {
    return Control::SetAttr(name, value);
  }
  // Each applied layout attribute re-lays out; unknown names go to Control::SetAttr without this
  // step.
  Arrange();
  return AttributeStatus::kApplied;
}

bool TabLayout::SelectItem(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Count()) return false;
  selected_ = index;
  Arrange();
  return true;
}

LayoutItem TabLayout::ItemOf(size_t index) const {
  LayoutItem item = Container::ItemOf(index);
  // Every child except the selected one is marked invisible, so Arrange hides it.
  if (static_cast<int>(index) != selected_) item.visible = false;
  return item;
}

AttributeStatus TabLayout::SetAttr(const std::string& name, const std::string& value) {
  if (name == "selectedid") {
    auto v = ParseInt(value);
    if (!v) return AttributeStatus::kBadValue;
    // Unlike SelectItem, there is no range check here: a value that matches no child leaves every
    // child hidden.
    selected_ = *v;
    Arrange();
    return AttributeStatus::kApplied;
  }
  return Container::SetAttr(name, value);
}

}  // namespace ui

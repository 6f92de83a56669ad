/*
 * Implements three range controls. Progress is painted here: it keeps its own value, range and
 * orientation, and fills the done share of its rectangle. Slider and ScrollBar wrap a native Qt
 * widget taken from the base Control, hold no value of their own, and forward the widget's
 * valueChanged signal as "valuechanged" or "scroll". Each SetAttr parses its values and reports
 * kBadValue without changing anything when parsing fails.
 */
#include "ui/controls/range_controls.h"

#include <QScrollBar>
#include <QSlider>
#include <algorithm>

#include "ui/native_internal.h"
#include "ui/painter.h"

namespace ui {

Progress::Progress() : Control("Progress") {}

// The value is always kept inside the range; for example, 150 with range 0..100 becomes 100.
void Progress::SetValue(int value) {
  value_ = std::clamp(value, min_, max_);
  Invalidate();
}

// A maximum below the minimum is raised to it, e.g. (50, 10) gives 50..50. The value is clamped
// again into the new range.
void Progress::SetRange(int min_value, int max_value) {
  min_ = min_value;
  max_ = std::max(min_value, max_value);
  SetValue(value_);
}

void Progress::Paint(Painter& painter) {
  PaintBackground(painter);
  Rect r = LocalRect();
  int span = max_ - min_;
  if (span > 0) {
    Rect done = r;
    if (horizontal_) {
      // The product is taken in 64 bits so large sizes times large spans do not overflow int.
      // Example: width 200 and value 25 of 0..100 fills 50 pixels from the left; vertical bars
      // fill upward from the bottom.
      done.right = r.left + static_cast<int>(static_cast<int64_t>(r.Width()) * (value_ - min_) / span);
    } else {
      done.top = r.bottom - static_cast<int>(static_cast<int64_t>(r.Height()) * (value_ - min_) / span);
    }
    if (!done.Empty()) {
      const std::string& fore = Image("foreimage");
      // The "foreimage" is tried first; the fore colour is used when it is missing or fails to
      // draw.
      if (fore.empty() || !painter.DrawImage(fore, done)) painter.FillRect(done, fore_color_);
    }
  }
  if (!Text().empty())
    painter.DrawText(Text(), r, Font(), TextColor() ? TextColor() : 0xFF000000, kAlignCenter | kAlignVCenter);
  PaintBorder(painter);
}

AttributeStatus Progress::SetAttr(const std::string& name, const std::string& value) {
  if (name == "min" || name == "max" || name == "value") {
    auto v = ParseInt(value);
    if (!v) return AttributeStatus::kBadValue;
    // Each bound is set against the current other bound, so a "min" above the current max lifts
    // max to it.
    if (name == "min")
      SetRange(*v, max_);
    else if (name == "max")
      SetRange(min_, *v);
    else
      SetValue(*v);
    return AttributeStatus::kApplied;
  }
  if (name == "hor") {
    auto v = ParseBool(value);
    if (!v) return AttributeStatus::kBadValue;
    horizontal_ = *v;
    return AttributeStatus::kApplied;
  }
  if (name == "forecolor") {
    auto c = ParseColor(value);
    if (!c) return AttributeStatus::kBadValue;
    fore_color_ = *c;
    return AttributeStatus::kApplied;
  }
  return Control::SetAttr(name, value);
}

Slider::Slider() : Control("Slider", new QSlider(Qt::Horizontal)) {
  slider_ = static_cast<QSlider*>(WidgetOf(this));
  // Qt emits valueChanged only on a real change, including clamping by a new range, so
  // "valuechanged" carries the new value as the first argument.
  QObject::connect(slider_, &QSlider::valueChanged, [this](int v) { Notify("valuechanged", v, 0); });
}

int Slider::Value() const {
  return slider_->value();
}

void Slider::SetValue(int value) {
  slider_->setValue(value);
}

void Slider::SetRange(int min_value, int max_value) {
  slider_->setRange(min_value, max_value);
}

AttributeStatus Slider::SetAttr(const std::string& name, const std::string& value) {
  if (name == "min" || name == "max" || name == "value" || name == "step") {
    auto v = ParseInt(value);
    if (!v) return AttributeStatus::kBadValue;
    if (name == "min")
      slider_->setMinimum(*v);
    else if (name == "max")
      slider_->setMaximum(*v);
    else if (name == "value")
      slider_->setValue(*v);
    else
      slider_->setSingleStep(*v);
    return AttributeStatus::kApplied;
  }
  if (name == "hor") {
    auto v = ParseBool(value);
    if (!v) return AttributeStatus::kBadValue;
    slider_->setOrientation(*v ? Qt::Horizontal : Qt::Vertical);
    return AttributeStatus::kApplied;
  }
  // The thumb attributes are accepted but not stored; the native slider draws its own thumb.
  if (name == "thumbimage" || name == "thumbhotimage" || name == "thumbpushedimage" || name == "thumbsize") {
    return AttributeStatus::kApplied;
  }
  return Control::SetAttr(name, value);
}

ScrollBar::ScrollBar() : Control("ScrollBar", new QScrollBar(Qt::Vertical)) {
  bar_ = static_cast<QScrollBar*>(WidgetOf(this));
  QObject::connect(bar_, &QScrollBar::valueChanged, [this](int v) { Notify("scroll", v, 0); });
}

int ScrollBar::ScrollPos() const {
  return bar_->value();
}

void ScrollBar::SetScrollPos(int pos) {
  bar_->setValue(pos);
}

int ScrollBar::ScrollRange() const {
  return bar_->maximum();
}

void ScrollBar::SetScrollRange(int range) {
  // The range is the maximum scroll position with the minimum fixed at 0; negative ranges become
  // 0. Qt pulls the value back inside the range.
  bar_->setRange(0, std::max(0, range));
}

AttributeStatus ScrollBar::SetAttr(const std::string& name, const std::string& value) {
  if (name == "range" || name == "value" || name == "linesize") {
    auto v = ParseInt(value);
    if (!v) return AttributeStatus::kBadValue;
    if (name == "range")
      SetScrollRange(*v);
    else if (name == "value")
      SetScrollPos(*v);
    else
      bar_->setSingleStep(*v);
    return AttributeStatus::kApplied;
  }
  if (name == "hor") {
    auto v = ParseBool(value);
    if (!v) return AttributeStatus::kBadValue;
    bar_->setOrientation(*v ? Qt::Horizontal : Qt::Vertical);
    return AttributeStatus::kApplied;
  }
  // Image attributes of the parts of the bar are accepted; the native bar draws itself.
  if (name.find("image") != std::string::npos || name == "showbutton1" || name == "showbutton2") {
    return AttributeStatus::kApplied;
  }
  return Control::SetAttr(name, value);
}

}  // namespace ui

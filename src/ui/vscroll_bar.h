#pragma once
// ui::VScrollBar: a vertical scroll bar that a control shows over a part of itself (containers
// with "vscrollbar", lists that scroll their own way). The control sets range, steps and value
// and places the bar; the bar reports only the moves the user makes.
#include <functional>
#include <memory>

#include "ui/geometry.h"

namespace ui {

class Control;

class VScrollBar {
 public:
  // The bar's width in pixels, for the controls that place it.
  static constexpr int kWidth = 12;

  // A hidden bar over the control, which must outlive it. It never takes the keyboard focus.
  explicit VScrollBar(Control& owner);
  ~VScrollBar();
  VScrollBar(const VScrollBar&) = delete;
  VScrollBar& operator=(const VScrollBar&) = delete;

  // Values run from 0 to the maximum; the value is kept inside.
  void SetMaximum(int maximum);
  int Maximum() const;
  // A page (a click beside the thumb) and a line (an arrow).
  void SetSteps(int page, int line);
  int Value() const;
  // Changes the value without reporting it.
  void SetValue(int value);

  // Shows the bar at the rectangle of its control, above the control's children.
  void Show(const Rect& rect);
  void Hide();
  bool IsVisible() const;

  // Called with the new value after the user moved the bar.
  void OnUserMove(std::function<void(int value)> handler);

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace ui

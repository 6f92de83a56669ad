#pragma once
// Containers: controls that hold and place other controls. "Container" stacks its children,
// "VerticalLayout" and "HorizontalLayout" flow them, "TileLayout" puts them in a grid and
// "TabLayout" shows one child at a time. "ActiveX" and "WebBrowser" are plain containers
// that the web tabs fill.
#include <memory>
#include <vector>

#include "ui/control.h"
#include "ui/vscroll_bar.h"

namespace ui {

class Container : public Control {
 public:
  explicit Container(std::string class_name = "Container", LayoutKind kind = LayoutKind::kStack);
  ~Container() override;

  // Takes the child; returns it.
  Control* Add(std::unique_ptr<Control> child);
  Control* AddAt(std::unique_ptr<Control> child, size_t index);
  bool Remove(Control* child);
  // Exchanges the places of two children (by index) and arranges again; false when one is missing.
  bool SwapItems(size_t first, size_t second);
  void RemoveAll();
  size_t Count() const { return children_.size(); }
  Control* ItemAt(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  int IndexOf(const Control* child) const;

  Control* FindControl(std::string_view name) override;
  bool AddChild(std::unique_ptr<Control> child) override { return Add(std::move(child)) != nullptr; }
  void AttachTo(Window* window, Container* parent) override;

  // Places the children again (after a size, visibility or attribute change).
  virtual void Arrange();
  void OnResize() override { Arrange(); }
  bool OnMouse(const MouseEvent& event) override;

  // Vertical scrolling of the content (the "vscrollbar" attribute).
  bool HasVScrollBar() const { return vscroll_enabled_; }
  void EnableVScrollBar(bool enable);
  int ScrollPos() const;
  void SetScrollPos(int pos);
  int ScrollRange() const;

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;
  // The layout item of a child as this container sees it (a tab layout hides all but one).
  virtual LayoutItem ItemOf(size_t index) const;
  LayoutParams& Params() { return params_; }
  // A child is about to be removed and destroyed (a list forgets it as its selection).
  virtual void ChildLeaving(Control& /*child*/) {}
  // Puts a child at a rectangle of this control and shows it; hides it (for own arrangements).
  static void PlaceChild(Control& child, const Rect& rect);
  static void HideChild(Control& child);

 private:
  std::vector<std::unique_ptr<Control>> children_;
  LayoutParams params_;
  bool vscroll_enabled_ = false;
  std::unique_ptr<VScrollBar> scrollbar_;
  bool arranging_ = false;
};

class VerticalLayout : public Container {
 public:
  VerticalLayout() : Container("VerticalLayout", LayoutKind::kVertical) {}
};

class HorizontalLayout : public Container {
 public:
  HorizontalLayout() : Container("HorizontalLayout", LayoutKind::kHorizontal) {}
};

class TileLayout : public Container {
 public:
  TileLayout() : Container("TileLayout", LayoutKind::kTile) {}
};

class TabLayout : public Container {
 public:
  TabLayout() : Container("TabLayout", LayoutKind::kStack) {}
  int CurSel() const { return selected_; }
  // Shows the child at the index; false when there is none.
  bool SelectItem(int index);
  bool SelectItem(const Control* child) { return SelectItem(IndexOf(child)); }

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;
  LayoutItem ItemOf(size_t index) const override;

 private:
  int selected_ = 0;
};

}  // namespace ui

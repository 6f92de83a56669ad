#pragma once
// "List": a scrolling column of items with one selected item. Items are "ListLabelElement"
// (text), "ListTextElement" (markup with links) and "ListContainerElement" (holds controls).
// A click selects an item ("itemselect" from the list with new and old index, "itemclick" from
// the item); a double click or Enter activates it ("itemactivate").
#include <string>

#include "ui/container.h"

namespace ui {

class List;

// What every list item has: its list, selection and the way it is clicked.
class ListElement {
 public:
  virtual ~ListElement() = default;
  virtual Control* AsControl() = 0;
  bool IsSelected() const { return selected_; }
  List* OwnerList() const;
  bool IsSelectedInLayout() const { return selected_in_layout_; }
  // What a double click does: selects the item, raises "itemclick" and then "itemactivate".
  bool ActivateItem();

 protected:
  friend class List;
  void SetSelectedFlag(bool selected) {
    selected_ = selected;
    AsControl()->Invalidate();
  }
  // Shared mouse and key handling of items.
  bool HandleMouse(const MouseEvent& event);
  bool HandleKey(const KeyEvent& event);
  bool HandleItemAttribute(const std::string& name, const std::string& value, AttributeStatus* status);
  void PaintItemBackground(Painter& painter, const Rect& rect);
  bool hot_ = false;

 private:
  bool selected_ = false;
  bool selected_in_layout_ = false;
};

class ListLabelElement : public Control, public ListElement {
 public:
  ListLabelElement() : ListLabelElement("ListLabelElement") {}
  Control* AsControl() override { return this; }
  AccessibleRole Role() const override { return AccessibleRole::kListItem; }
  bool DoDefaultAction() override { return ActivateItem(); }
  bool IsChecked() const override { return IsSelected(); }
  void Paint(Painter& painter) override;
  bool OnMouse(const MouseEvent& event) override { return HandleMouse(event); }
  bool OnKey(const KeyEvent& event) override { return HandleKey(event); }

 protected:
  explicit ListLabelElement(std::string class_name);
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;
};

class ListTextElement : public ListLabelElement {
 public:
  ListTextElement() : ListLabelElement("ListTextElement") {}
  void Paint(Painter& painter) override;
  bool OnMouse(const MouseEvent& event) override;
  std::string LinkTarget(int index) const;

 private:
  std::vector<LinkArea> links_;
};

class ListContainerElement : public Container, public ListElement {
 public:
  ListContainerElement();
  Control* AsControl() override { return this; }
  AccessibleRole Role() const override { return AccessibleRole::kListItem; }
  bool DoDefaultAction() override { return ActivateItem(); }
  bool IsChecked() const override { return IsSelected(); }
  void Paint(Painter& painter) override;
  bool OnMouse(const MouseEvent& event) override { return HandleMouse(event); }
  bool OnKey(const KeyEvent& event) override { return HandleKey(event); }

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;
};

// Item looks shared by the items of one list.
struct ListItemStyle {
  Color text_color = 0xFF000000;
  Color selected_text_color = 0;
  Color bk_color = 0;
  Color hot_bk_color = 0xFFE9F5FF;
  Color selected_bk_color = 0xFFC1E3FF;
  std::string selected_image;
  std::string hot_image;
  bool show_html = false;
  int font = -1;
  Rect text_padding{4, 0, 4, 0};
  int item_height = 24;
};

class List : public Container {
 public:
  AccessibleRole Role() const override { return AccessibleRole::kList; }
  std::string AccessibleName() const override { return NameWithoutText(); }
  List();
  // Items (the list's children in order).
  Control* AddItem(std::unique_ptr<Control> item);
  int ItemCount() const { return static_cast<int>(Count()); }
  Control* Item(int index) const { return ItemAt(static_cast<size_t>(index)); }
  // The selected item's index, -1 when none; it follows the item when others are added, removed
  // or swapped, and becomes -1 when the item itself is removed.
  int CurSel() const { return selected_ ? IndexOf(selected_) : -1; }
  // Selects the item (-1 clears); "itemselect" with new and old index when it changed and notify.
  bool SelectItem(int index, bool notify = true);
  // Makes the item visible by scrolling.
  void EnsureVisible(int index);
  const ListItemStyle& ItemStyle() const { return style_; }
  bool AddChild(std::unique_ptr<Control> child) override { return AddItem(std::move(child)) != nullptr; }
  bool OnKey(const KeyEvent& event) override;

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;
  void ChildLeaving(Control& child) override;

 private:
  Control* selected_ = nullptr;  // the item itself, so that removals elsewhere do not move it
  ListItemStyle style_;
};

}  // namespace ui

#pragma once
// "Combo": a drop-down of text items, each with a tag. Choosing an item raises "itemselect"
// with the new index and the old one. Items can come from list elements in the layout.
#include <string>

#include "ui/control.h"

class QComboBox;

namespace ui {

class Combo : public Control {
 public:
  AccessibleRole Role() const override { return AccessibleRole::kComboBox; }
  std::string AccessibleName() const override { return NameWithoutText(); }
  Combo();
  int Count() const;
  // Appends an item; returns its index.
  int AddItem(const std::string& text, int64_t tag = 0);
  bool RemoveAt(int index);
  void RemoveAll();
  std::string ItemText(int index) const;
  int64_t ItemTag(int index) const;
  void SetItemTag(int index, int64_t tag);
  int CurSel() const { return current_; }
  // Selects the item (-1: none); raises "itemselect" when the selection changed and notify is set.
  bool SelectItem(int index, bool notify = true);
  // The text of the selected item.
  std::string Text() const override;
  void SetText(const std::string& text) override;
  void AttachTo(Window* window, Container* parent) override;
  bool AddChild(std::unique_ptr<Control> child) override;

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;

 private:
  QComboBox* combo_;
  int current_ = -1;
  bool quiet_ = false;
  int drop_width_ = 0;
};

}  // namespace ui

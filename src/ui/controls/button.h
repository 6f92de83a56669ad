#pragma once
// "Button" (images per state, text or markup, "click") and "Option" (check box, or radio button
// within a group; "click" then "selectchanged").
#include <string>

#include "ui/controls/label.h"

namespace ui {

class Button : public Label {
 public:
  AccessibleRole Role() const override { return AccessibleRole::kPushButton; }
  bool DoDefaultAction() override {
    Activate();
    return true;
  }
  Button() : Button("Button") {}
  void Paint(Painter& painter) override;
  bool OnMouse(const MouseEvent& event) override;
  bool OnKey(const KeyEvent& event) override;
  // What a click does: raises "click".
  virtual void Activate();

 protected:
  explicit Button(std::string class_name);
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;
  // The state image to draw now.
  virtual const std::string& StateImage() const;
  Color pushed_text_color_ = 0;
};

class Option : public Button {
 public:
  AccessibleRole Role() const override {
    return group_.empty() ? AccessibleRole::kCheckBox : AccessibleRole::kRadioButton;
  }
  bool IsChecked() const override { return selected_; }
  Option();
  bool IsSelected() const { return selected_; }
  // Changes the check state; raises "selectchanged" when it changed and notify is set. Selecting
  // an option of a group clears the others of the group in the same window.
  void Selected(bool selected, bool notify = true);
  const std::string& Group() const { return group_; }
  void Activate() override;

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;
  const std::string& StateImage() const override;
  void Paint(Painter& painter) override;

 private:
  bool selected_ = false;
  std::string group_;
  Color selected_text_color_ = 0;
};

}  // namespace ui

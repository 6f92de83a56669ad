#pragma once
// "Label" (one line, or markup with "showhtml") and "Text" (word-wrapped, links by default).
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/markup.h"

namespace ui {

class Label : public Control {
 public:
  AccessibleRole Role() const override { return AccessibleRole::kLabel; }
  Label() : Label("Label") {}
  void Paint(Painter& painter) override;
  bool OnMouse(const MouseEvent& event) override;

  // The target of a link drawn by the last paint, by its index ("link" notification).
  std::string LinkTarget(int index) const;
  // Links of the last paint (for tests and custom controls).
  const std::vector<LinkArea>& Links() const { return links_; }

 protected:
  explicit Label(std::string class_name);
  void PaintText(Painter& painter, Color color);
  Color CurrentTextColor() const;

 private:
  std::vector<LinkArea> links_;
  int pressed_link_ = -1;
};

class Text : public Label {
 public:
  Text();
};

}  // namespace ui

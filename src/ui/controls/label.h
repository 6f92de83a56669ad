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
  // Whether the text, set as this label's text, would be drawn on one line within its text area,
  // measured as the label draws it (markup when it shows markup), so that nothing of it is clipped.
  bool TextFits(const std::string& text) const;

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

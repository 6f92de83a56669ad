/*
 * Declares the painted Progress bar and the Slider and ScrollBar controls, which wrap Qt widgets.
 * The Qt classes are only forward declared, so including this header does not pull in Qt.
 */
#pragma once
// "Progress" (painted bar), "Slider" ("valuechanged") and "ScrollBar" ("scroll").
#include "ui/control.h"

class QSlider;
class QScrollBar;

namespace ui {

class Progress : public Control {
 public:
  Progress();
  int Value() const { return value_; }
  void SetValue(int value);
  int Minimum() const { return min_; }
  int Maximum() const { return max_; }
  void SetRange(int min_value, int max_value);
  void Paint(Painter& painter) override;

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;

 private:
  // Progress keeps min_ <= max_ and value_ within min_..max_ through SetRange and SetValue.
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  bool horizontal_ = true;
  Color fore_color_ = 0xFF3A8EE6;
};

class Slider : public Control {
 public:
  Slider();
  int Value() const;
  void SetValue(int value);
  void SetRange(int min_value, int max_value);

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;

 private:
  QSlider* slider_;
};

class ScrollBar : public Control {
 public:
  AccessibleRole Role() const override { return AccessibleRole::kScrollBar; }
  ScrollBar();
  int ScrollPos() const;
  void SetScrollPos(int pos);
  int ScrollRange() const;
  void SetScrollRange(int range);

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;

 private:
  QScrollBar* bar_;
};

}  // namespace ui

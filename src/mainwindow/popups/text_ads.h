#pragma once
// Text adverts: CTextAdElementUI, a one-line marked-up text that may carry a link and opens it in
// the user's web browser when clicked, and CTextAdLayoutUI, a container that shows only the first
// of its text adverts. Windows create them for the layout names "TextAdElement" and
// "TextAdLayout" through CreateTextAdControl.
#include <memory>
#include <string>

#include "ui/container.h"
#include "ui/controls/button.h"

namespace popups {

class CTextAdElementUI : public ui::Button {
 public:
  static constexpr int kDefaultFontSize = 15;
  static constexpr ui::Color kHoverTextColor = 0xFF0000FF;

  CTextAdElementUI();

  // Changes the text only when it differs; the control then takes the width of its text.
  void SetText(const std::string& text) override;
  // Address opened on a click; empty: a plain text (no hand cursor, no hover change).
  void SetLink(const std::string& link);
  const std::string& Link() const { return link_; }
  // Pixel size of the text's face.
  void SetFontSize(int size);
  int FontSize() const { return font_size_; }

  // The size the text needs within the available width (paddings included; a fixed height
  // replaces the height).
  ui::Size EstimateSize(ui::Size available) const;
  // The markup drawn now: the text in its face and size, underlined while hovered over a link.
  std::string DrawnMarkup() const;
  ui::Color DrawnColor() const;

  void Paint(ui::Painter& painter) override;
  bool OnMouse(const ui::MouseEvent& event) override;
  void AttachTo(ui::Window* window, ui::Container* parent) override;

 protected:
  ui::AttributeStatus SetAttr(const std::string& name, const std::string& value) override;

 private:
  // Keeps the control as wide as its text.
  void FitWidth();
  void UpdateCursor();

  std::string link_;
  int font_size_ = kDefaultFontSize;
  ui::Color focused_text_color_ = 0;
};

class CTextAdLayoutUI : public ui::Container {
 public:
  CTextAdLayoutUI();
  int CurrentIndex() const { return current_index_; }
  // Shows the child at the current index at the left, as wide as its text; the others are
  // placed above the container, out of sight.
  void Arrange() override;

 private:
  int current_index_ = 0;  // the child shown; the first throughout a run
};

// "TextAdLayout" → CTextAdLayoutUI, "TextAdElement" → CTextAdElementUI; nullptr otherwise.
std::unique_ptr<ui::Control> CreateTextAdControl(const std::string& class_name);

}  // namespace popups

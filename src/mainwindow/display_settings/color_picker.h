#pragma once
// CColorPicker: the small borderless palette that the settings window opens under a colour
// button. A click on a swatch gives its colour to that button and closes the palette; losing the
// focus closes it without a choice. It owns itself and is gone once its native window is.
#include <functional>
#include <string>

#include "ui/geometry.h"
#include "ui/window.h"

namespace display_settings {

class CColorPicker : public ui::Window {
 public:
  // Opens a palette for the target button at the anchor (a point of the screen), owned by the
  // owner window. on_release runs when the palette goes; the owner must close the palette
  // (CloseNow) before the target goes. Null when the layout cannot be loaded.
  static CColorPicker* Open(ui::Window& owner, ui::Control& target, ui::Point anchor,
                            std::function<void()> on_release);

  std::string ClassName() const override { return "ColorWindow"; }
  std::string LayoutFile() const override { return "color.xml"; }
  void Notify(const ui::Notification& n) override;
  void ActiveChanged(bool active) override;
  void FinalRelease() override;

 private:
  CColorPicker(ui::Control& target, ui::Point anchor, std::function<void()> on_release);
  void OnInit();

  ui::Control& target_;
  ui::Point anchor_;
  std::function<void()> on_release_;
};

}  // namespace display_settings

/*
 * Builds the palette window and reports the user's choice. Open creates the window on the heap and
 * shows it, and the window then lives until FinalRelease deletes it. OnInit adds one horizontal
 * row of swatches per palette row and sizes the window to fit, then places it with PickerTopLeft.
 * A swatch click copies that swatch's background colour onto the target, and losing activation
 * closes the palette with no choice.
 */
#include "mainwindow/display_settings/color_picker.h"

#include <cstdio>

#include "mainwindow/display_settings/core/picker_layout.h"
#include "ui/container.h"
#include "ui/controls/button.h"

namespace display_settings {
namespace {

constexpr int kRowHeight = 12;
constexpr int kSwatchSize = 10;
constexpr int kSpacerWidth = 2;

// "#AARRGGBB" for the toolkit's attributes.
std::string ColorText(uint32_t color) {
  char text[16];
  // %08X keeps the alpha byte, so a colour of 0xFF123456 becomes "#FF123456".
  std::snprintf(text, sizeof text, "#%08X", color);
  return text;
}

// "#RRGGBB", the name a screen reader gives a swatch.
std::string ColorName(uint32_t color) {
  char text[16];
  // The alpha byte is masked off, so 0xFF123456 is named "#123456".
  std::snprintf(text, sizeof text, "#%06X", color & 0xFFFFFFu);
  return text;
}

}  // namespace

CColorPicker* CColorPicker::Open(ui::Window& owner, ui::Control& target, ui::Point anchor,
                                 std::function<void()> on_release) {
  auto* picker = new CColorPicker(target, anchor, std::move(on_release));
  ui::WindowOptions options;
  options.tool_window = true;
  if (!picker->Create(&owner, options)) {
    // A failed Create never reaches FinalRelease, so the picker is deleted here and the caller
    // gets nullptr.
    delete picker;
    return nullptr;
  }
  picker->Show();
  picker->Activate();
  return picker;
}

CColorPicker::CColorPicker(ui::Control& target, ui::Point anchor, std::function<void()> on_release)
    : target_(target), anchor_(anchor), on_release_(std::move(on_release)) {}

void CColorPicker::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    OnInit();
  } else if (n.type == "click" && n.sender && n.sender->ClassName() == "Button") {
    target_.SetAttribute("bkcolor", ColorText(n.sender->BkColor()));
    Close(1);
  }
}

void CColorPicker::ActiveChanged(bool active) {
  // Any loss of activation, such as a click elsewhere, closes the palette without touching the
  // target.
  if (!active) Close(0);
}

void CColorPicker::FinalRelease() {
  // on_release runs before delete this, so the owner can drop its pointer while the picker is
  // still valid.
  if (on_release_) on_release_();
  delete this;
}

void CColorPicker::OnInit() {
  auto* palette = Find<ui::Container>("color");
  if (!palette) return;
  const std::string swatch_size = std::to_string(kSwatchSize);
  for (const auto& colors : PickerPalette()) {
    auto* row = palette->Add(std::make_unique<ui::HorizontalLayout>());
    row->SetFixedHeight(kRowHeight);
    auto* row_layout = static_cast<ui::Container*>(row);
    for (uint32_t color : colors) {
      auto* swatch = row_layout->Add(std::make_unique<ui::Button>());
      swatch->SetAttribute("bkcolor", ColorText(color));
      swatch->SetAttribute("bordersize", "1");
      swatch->SetAttribute("bordercolor", "#FF000000");
      swatch->SetAttribute("width", swatch_size);
      swatch->SetAttribute("height", swatch_size);
      swatch->SetToolTip(ColorName(color));
      auto spacer = std::make_unique<ui::Control>("Control");
      spacer->SetFixedWidth(kSpacerWidth);
      row_layout->Add(std::move(spacer));
    }
  }
  // The window fits the palette and the insets of its container.
  const ui::Rect inset = ui::ParseRect(palette->Attribute("inset")).value_or(ui::Rect{});
  // Each column is a swatch plus its spacer, 12 px. With no inset the window is 8 * 12 = 96 by 5 *
  // 12 = 60. A missing or unparsable inset counts as 0.
  const ui::Size size{inset.left + inset.right + kPaletteColumns * (kSwatchSize + kSpacerWidth),
                      inset.top + inset.bottom + kPaletteRows * kRowHeight};
  Resize(size.width, size.height);
  Move(PickerTopLeft(anchor_, size, ScreenWorkArea()));
}

}  // namespace display_settings

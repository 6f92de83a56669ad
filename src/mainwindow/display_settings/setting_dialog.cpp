/*
 * Runs the settings window: it loads the stored row into colour buttons and font and size combos,
 * tracks whether the user touched anything, and writes the row back on save. Buttons hold screen
 * colours, and RowOnScreen turns the controls into a store-form row, starting from loaded_ for
 * anything a control cannot supply. At most one colour palette is open at a time. Its pointer is
 * cleared by the palette's own release callback, and saving, destruction and FinalRelease each
 * close it first.
 */
#include "mainwindow/display_settings/setting_dialog.h"

#include <array>
#include <cstdio>
#include <vector>

#include "mainwindow/display_settings/color_picker.h"
#include "mainwindow/display_settings/core/setting_choices.h"
#include "messages/window_messages.h"
#include "store/store_failure.h"
#include "ui/controls/combo.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"

namespace display_settings {
namespace {

constexpr char kSaveFailedText[] = "版面设置保存失败！";

// A font combo, its size combo, the items "defaultbtn" selects in them, and their columns.
struct FontPair {
  const char* font_combo;
  const char* size_combo;
  int default_font_item;
  int default_size_item;
  // Member pointers let one loop read and write the three font pairs of a row alike.
  std::string SettingRow::*font;
  int SettingRow::*size;
};

constexpr std::array<FontPair, 3> kFontPairs = {{
    {"fontcmb", "fontsizecmb", 0, 3, &SettingRow::font, &SettingRow::font_size},
    {"detailfontmsgcmb", "detailfontmsgsize", 0, 1, &SettingRow::detail_message_font,
     &SettingRow::detail_message_size},
    {"detailfonttelcmb", "detailfonttelsize", 0, 1, &SettingRow::detail_telephone_font,
     &SettingRow::detail_telephone_size},
}};

std::vector<std::string> Items(const ui::Combo& combo) {
  std::vector<std::string> items;
  // The combo's current items, as the layout left them, are the starting list for FontChoices and
  // SizeChoices.
  for (int i = 0; i < combo.Count(); ++i) items.push_back(combo.ItemText(i));
  return items;
}

// Fills the combo with the items and selects the wanted one; when it is -1 the selection stays on
// the item that was selected before (by position), as the layout had it.
void Refill(ui::Combo& combo, const std::vector<std::string>& items, int wanted) {
  const int before = combo.CurSel();
  combo.RemoveAll();
  for (const std::string& item : items) combo.AddItem(item);
  const int index = wanted >= 0 ? wanted : before;
  // A lookup that yields -1 also falls back to the earlier selection. An index past the new list's
  // end clears the selection: earlier item 5 with three new items selects -1.
  combo.SelectItem(index < combo.Count() ? index : -1, false);
}

std::string ColorText(uint32_t color) {
  char text[16];
  // Eight hex digits including alpha, e.g. 0xFF0000FF gives "#FF0000FF", ten bytes with the
  // terminator, within the buffer.
  std::snprintf(text, sizeof text, "#%08X", color);
  return text;
}

}  // namespace

SettingDialog::SettingDialog(CppSQLite3DB& db, ui::WindowHandle main_window)
    : db_(db), main_window_(std::move(main_window)) {}

SettingDialog::~SettingDialog() {
  ClosePicker();
}

void SettingDialog::FinalRelease() {
  // The palette colours one of this window's buttons: it goes with the window.
  ClosePicker();
}

void SettingDialog::Notify(const ui::Notification& n) {
  // Handled before the sender check, so it runs even when the notification has no sender.
  if (n.type == "windowinit") {
    OnInit();
    return;
  }
  if (!n.sender) return;
  if (n.type == "itemselect") {
    changed_ = true;
  } else if (n.type == "click") {
    const std::string& name = n.sender->Name();
    if (name == "closebtn") {
      Close(1);
    } else if (name == "defaultbtn") {
      RestoreDefaults();
    } else if (name == "savebtn") {
      Save();
    } else if (SlotOfButton(name) != kColorSlots) {
      OpenPickerFor(*n.sender);
    }
  }
}

void SettingDialog::OnInit() {
  const std::optional<SettingRow> stored = ReadSettingRow(db_);
  ScreenColors colors = NoRowColors();
  if (stored) {
    for (size_t i = 0; i < kColorSlots; ++i) colors[i] = ScreenColor(stored->colors[i]);
  }
  ShowColors(colors);

  const std::vector<std::string> installed = ui::InstalledFontFamilies();
  for (const FontPair& pair : kFontPairs) {
    if (auto* fonts = Find<ui::Combo>(pair.font_combo)) {
      const std::string stored_font = stored ? (*stored).*pair.font : std::string();
      const std::vector<std::string> items = FontChoices(Items(*fonts), installed, stored_font);
      Refill(*fonts, items, stored ? IndexOfFont(items, stored_font) : -1);
    }
    if (auto* sizes = Find<ui::Combo>(pair.size_combo)) {
      const int stored_size = stored ? (*stored).*pair.size : 0;
      const std::vector<std::string> items = SizeChoices(Items(*sizes), stored_size);
      Refill(*sizes, items, stored ? IndexOfSize(items, stored_size) : -1);
    }
  }
  // loaded_ is still default-constructed here, so a size item that is not a number records 0.
  loaded_ = RowOnScreen();
  // Reset after filling, so the loading itself never counts as an edit.
  changed_ = false;
}

void SettingDialog::ShowColors(const ScreenColors& colors) {
  for (size_t i = 0; i < kColorSlots; ++i) {
    if (ui::Control* button = FindControl(ColorFields()[i].button)) {
      button->SetAttribute("bkcolor", ColorText(colors[i]));
      button->Invalidate();
    }
  }
}

void SettingDialog::RestoreDefaults() {
  ShowColors(DefaultButtonColors());
  for (const FontPair& pair : kFontPairs) {
    if (auto* fonts = Find<ui::Combo>(pair.font_combo)) fonts->SelectItem(pair.default_font_item, false);
    if (auto* sizes = Find<ui::Combo>(pair.size_combo)) sizes->SelectItem(pair.default_size_item, false);
  }
  // The defaults are only shown, not written; savebtn still has to store them.
  changed_ = true;
}

SettingRow SettingDialog::RowOnScreen() const {
  SettingRow row = loaded_;
  for (size_t i = 0; i < kColorSlots; ++i) {
    if (ui::Control* button = FindControl(ColorFields()[i].button))
      row.colors[i] = StoredColor(button->BkColor());
  }
  for (const FontPair& pair : kFontPairs) {
    if (auto* fonts = Find<ui::Combo>(pair.font_combo)) row.*pair.font = fonts->Text();
    if (auto* sizes = Find<ui::Combo>(pair.size_combo)) {
      // The store takes numbers only; an item that is not one keeps the value read.
      if (std::optional<int> size = SizeOfItem(sizes->Text())) row.*pair.size = *size;
    }
  }
  return row;
}

void SettingDialog::Save() {
  // When nothing was touched, the window closes without writing or notifying the main window.
  if (!changed_) {
    Close(1);
    return;
  }
  // Closed before the controls are read, so no palette remains open once the row is written and
  // the window closes.
  ClosePicker();
  try {
    WriteSettingRow(db_, RowOnScreen());
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("saving the display settings", error);
    ui::MessageBox(this, kSaveFailedText);
    // After a failed write the window stays open, and the main window is not told to reread.
    return;
  }
  // Posted only after a successful write.
  main_window_.Post(messages::kWindowMessage, messages::kReloadDisplayPreferences, 0);
  Close(1);
}

void SettingDialog::OpenPickerFor(ui::Control& button) {
  // Any earlier palette is closed first, which keeps picker_ to at most one.
  ClosePicker();
  const ui::Rect on_screen = button.ScreenRect();
  // Anchored at the button's bottom-left corner; the callback clears picker_ when the palette is
  // released.
  picker_ = CColorPicker::Open(*this, button, ui::Point{on_screen.left, on_screen.bottom},
                               [this] { picker_ = nullptr; });
  // Opening the palette counts as a change, whether or not a colour is then chosen.
  changed_ = true;
}

void SettingDialog::ClosePicker() {
  if (picker_) picker_->CloseNow(0);  // its release clears picker_
}

}  // namespace display_settings

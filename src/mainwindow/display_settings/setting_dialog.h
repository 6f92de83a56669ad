#pragma once
// SettingDialog: the modal "版面设置" window that edits the fonts and colours of the message
// lists and of the detail window (the one row of Setting_tbl). A colour button opens the palette;
// "savebtn" writes the row only when something was touched, then tells the main window to reread
// it (2024 / 103).
#include <string>

#include "mainwindow/display_settings/core/setting_colors.h"
#include "mainwindow/display_settings/core/setting_row.h"
#include "store/cppsqlite3.h"
#include "ui/window.h"
#include "ui/window_handle.h"

namespace display_settings {

class CColorPicker;

class SettingDialog : public ui::Window {
 public:
  // db: the store that holds the row; main_window: where a save is announced.
  SettingDialog(CppSQLite3DB& db, ui::WindowHandle main_window);
  ~SettingDialog() override;

  std::string ClassName() const override { return "SettingDialog"; }
  std::string LayoutFile() const override { return "setting_dialog.xml"; }
  void Notify(const ui::Notification& n) override;
  void FinalRelease() override;

  bool Changed() const { return changed_; }
  // The palette open for a colour button, if any.
  CColorPicker* OpenPicker() const { return picker_; }

 private:
  void OnInit();
  void ShowColors(const ScreenColors& colors);
  void RestoreDefaults();
  void Save();
  void OpenPickerFor(ui::Control& button);
  void ClosePicker();
  // The row the controls show now: colours in store form, sizes as numbers.
  SettingRow RowOnScreen() const;

  CppSQLite3DB& db_;
  ui::WindowHandle main_window_;
  SettingRow loaded_;  // what the store held (or the defaults), for sizes that are not numbers
  bool changed_ = false;
  CColorPicker* picker_ = nullptr;
};

}  // namespace display_settings

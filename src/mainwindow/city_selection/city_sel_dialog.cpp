/*
 * Runs the city selection window. The shared keyword list editor starts with every province and
 * handles the list-editing notifications; the window's own buttons either store the joined entries
 * and close, or just close. RunCitySelection creates, centres and runs the window modally, then
 * returns ResultText.
 */
#include "mainwindow/city_selection/city_sel_dialog.h"

#include "mainwindow/list_editing/core/list_rules.h"
#include "places/city_list.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/dialogs.h"

namespace city_selection {

CitySelDialog::CitySelDialog(CppSQLite3DB& db) : editor_(*this, db) {}

void CitySelDialog::OnInit() {
  editor_.Init(places::CCityList().AllProvinces());
  if (ui::Control* title = FindControl("titlelbl")) title->SetText(Title());
}

void CitySelDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    OnInit();
    return;
  }
  // The editor gets each notification first; only those it does not take reach the buttons below.
  if (editor_.Handle(n)) return;
  const std::string name = n.sender ? n.sender->Name() : std::string();
  if (n.type == "click" && name == "createbtn") {
    result_ = list_editing::JoinEntries(editor_.Entries());
    Close(1);
  } else if (n.type == "click" && name == "closebtn") {
    // Closing without confirming leaves result_ empty, so the caller's edit is emptied.
    Close(1);
  } else if (n.type == "selectchanged" && (name == "search1btn" || name == "search2btn")) {
    // The option that lost the selection reports too; only the chosen one turns the page.
    auto* option = dynamic_cast<ui::Option*>(n.sender);
    auto* pages = Find<ui::TabLayout>("switch");
    if (option && option->IsSelected() && pages) pages->SelectItem(name == "search1btn" ? 0 : 1);
  }
}

std::string RunCitySelection(CppSQLite3DB& db, ui::Window* owner, const std::string& title) {
  CitySelDialog dialog(db);
  // If the window cannot be created, the caller gets the same empty text as after a cancel.
  if (!dialog.Create(owner, ui::WindowOptions{title})) return std::string();
  dialog.CenterWindow();
  ui::RunModal(dialog, owner);
  return dialog.ResultText();
}

}  // namespace city_selection

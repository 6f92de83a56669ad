#pragma once
// CitySelDialog: the modal window in which the user assembles a list of places (provinces,
// cities, districts) and confirms it as one text, the names joined by ",". The search windows
// open it from their "cityselbtn" and put what it returns into their from-city edit.
#include <string>

#include "mainwindow/list_editing/keyword_list_editor.h"
#include "store/cppsqlite3.h"
#include "ui/window.h"

namespace city_selection {

// The titles its callers give it.
inline constexpr char kAdvancedSearchTitle[] = "高级搜索城市选择";
inline constexpr char kCustomSearchTitle[] = "城市选择";

class CitySelDialog : public ui::Window {
 public:
  // db: the configuration store (typed keywords).
  explicit CitySelDialog(CppSQLite3DB& db);

  std::string ClassName() const override { return "CitySelDialog"; }
  std::string LayoutFile() const override { return "citysel_dialog.xml"; }
  void Notify(const ui::Notification& n) override;

  // Empty unless the user confirmed with "createbtn".
  const std::string& ResultText() const { return result_; }

 private:
  void OnInit();

  list_editing::KeywordListEditor editor_;
  std::string result_;
};

// Runs the window modally over owner with the title and returns the text that replaces the
// caller's from-city edit: the chosen places, or empty when the user closed the window without
// confirming (the edit is then emptied, whatever it held).
std::string RunCitySelection(CppSQLite3DB& db, ui::Window* owner, const std::string& title);

}  // namespace city_selection

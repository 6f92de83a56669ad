#pragma once
// SearchDialog: the advanced search window ("搜索"). Page 0 builds a keyword list from provinces,
// cities, districts and ready-made keyword categories and searches the watched city for any of
// them; page 1 offers three route forms (from the watched city, to it, any route). The rules live
// in search_core; this window reads its controls, shows what they decide and, after a search,
// asks the main window to show the summary and closes.
#include <functional>
#include <string>

#include "keywords/keyword_list.h"
#include "mainwindow/list_editing/keyword_list_editor.h"
#include "places/city_list.h"
#include "store/cppsqlite3.h"
#include "ui/window.h"
#include "ui/window_handle.h"

namespace service {
class ZavBaseClient;
}

namespace advanced_search {

// Runs the city selection window over the owner with the title; its result replaces the text of
// the edit it was opened for, whatever it is.
using ChooseCities = std::function<std::string(ui::Window& owner, const std::string& title)>;

// The city selection as the search windows open it (the city selection window on db, run modally).
ChooseCities DefaultChooseCities(CppSQLite3DB& db);

class SearchDialog : public ui::Window {
 public:
  // db: the configuration store (keywords, history); main_window receives 2024 / 100 after a
  // search; choose_cities opens the city selection (empty: DefaultChooseCities(db)).
  SearchDialog(service::ZavBaseClient& client, CppSQLite3DB& db, ui::WindowHandle main_window,
               ChooseCities choose_cities = {});

  std::string ClassName() const override { return "SearchDialog"; }
  std::string LayoutFile() const override { return "search_dialog.xml"; }
  void Notify(const ui::Notification& n) override;

 private:
  void OnInit();
  void SelectRouteProvince(const std::string& province);
  void FillDepartureCities();
  void FillAnyRouteCities();
  void OnItemSelect(const std::string& sender, int index);
  void OnClick(const std::string& sender);
  void ChooseCitiesInto(const char* edit);
  std::string TextOf(const char* name) const;
  void SetTextOf(const char* name, const std::string& text);

  service::ZavBaseClient& client_;
  CppSQLite3DB& db_;
  ui::WindowHandle main_window_;
  ChooseCities choose_cities_;
  std::string watched_city_;
  places::CCityList places_;
  keywords::CKeywordList keyword_list_;
  list_editing::KeywordListEditor editor_;
};

}  // namespace advanced_search

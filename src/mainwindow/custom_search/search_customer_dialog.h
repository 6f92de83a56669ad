#pragma once
// SearchCustomerDialog: the customised search editor. Up to five cities chosen from provinces and
// cities, destinations or alternatives, keywords and a notice type; searched at once, stored as
// my search, or, in manager mode (opened from the manager), stored as a customised search.
#include <string>

#include "mainwindow/advanced_search/search_dialog.h"
#include "mainwindow/list_editing/keyword_list_editor.h"
#include "places/city_list.h"
#include "search/search_core/custom_search_editor.h"
#include "store/cppsqlite3.h"
#include "ui/window.h"
#include "ui/window_handle.h"

namespace service {
class ZavBaseClient;
}

namespace custom_search {

class SearchCustomerDialog : public ui::Window {
 public:
  enum class Mode { kNormal, kManager };

  // db: the configuration store (keywords, my search, the customised searches); choose_cities
  // opens the city selection (empty: advanced_search::DefaultChooseCities(db)).
  SearchCustomerDialog(service::ZavBaseClient& client, CppSQLite3DB& db, ui::WindowHandle main_window,
                       Mode mode = Mode::kNormal, advanced_search::ChooseCities choose_cities = {});

  std::string ClassName() const override { return "SearchCustomerDialog"; }
  std::string LayoutFile() const override { return "searchcustomer_dialog.xml"; }
  void Notify(const ui::Notification& n) override;

 private:
  void OnInit();
  void OnClick(const std::string& sender);
  search_core::EditorFields Fields() const;
  std::string TextOf(const char* name) const;

  service::ZavBaseClient& client_;
  CppSQLite3DB& db_;
  ui::WindowHandle main_window_;
  Mode mode_;
  advanced_search::ChooseCities choose_cities_;
  places::CCityList places_;
  list_editing::KeywordListEditor cities_;
};

}  // namespace custom_search

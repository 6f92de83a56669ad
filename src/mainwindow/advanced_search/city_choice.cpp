// The city selection as the search windows open it.
#include "mainwindow/advanced_search/search_dialog.h"
#include "mainwindow/city_selection/city_sel_dialog.h"

namespace advanced_search {

ChooseCities DefaultChooseCities(CppSQLite3DB& db) {
  return [&db](ui::Window& owner, const std::string& title) {
    return city_selection::RunCitySelection(db, &owner, title);
  };
}

}  // namespace advanced_search

// A click on the city tree: a city row switches the watched city within the account's scope;
// provinces open and close.
#include "mainwindow/city_tree/city_switch.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/main_frame/main_frame.h"
#include "service/zav_base_client.h"

namespace mainframe {

void MainFrame::OnCityTreeClick(ui::Control* sender) {
  auto* tree = Find<citytree::GameListUI>("gamelist");
  if (!tree || !sender) return;
  citytree::HandleCityTreeClick(*tree, sender, expanded_province_, [this](const std::string& city) {
    citytree::SwitchCity(this, Scope(), city, client_.Operations().WatchedType(),
                         [this](const std::string& c, int32_t type) { return client_.CityChange(c, type); });
  });
}

}  // namespace mainframe

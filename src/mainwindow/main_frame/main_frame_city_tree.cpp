// A click on the city tree: a city row switches the watched city within the account's scope;
// provinces open and close.
#include "mainwindow/city_tree/city_switch.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/main_frame/main_frame.h"
#include "service/zav_base_client.h"

namespace main_frame {

void MainFrame::OnCityTreeClick(ui::Control* sender) {
  auto* tree = Find<city_tree::GameListUI>("gamelist");
  if (!tree || !sender) return;
  city_tree::HandleCityTreeClick(*tree, sender, expanded_province_, [this](const std::string& city) {
    city_tree::SwitchCity(this, Scope(), city, client_.Operations().WatchedType(),
                          [this](const std::string& c, int32_t type) { return client_.CityChange(c, type); });
  });
}

}  // namespace main_frame

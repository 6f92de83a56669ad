/*
 * Builds the main window's own controls by trying each module's factory in turn. It also copies
 * the list display preferences onto the message lists' settings.
 */
#include "mainwindow/main_frame/hosted_controls.h"

#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/message_list/message_list.h"
#include "mainwindow/popups/text_ads.h"
#include "mainwindow/tab_bar/option_ui_a.h"
#include "ui/layout_loader.h"

namespace main_frame {
namespace {
constexpr std::string_view kOptionClass = "OptionUIA";
}  // namespace

std::unique_ptr<ui::Control> CreateHostedControl(const std::string& class_name) {
  // The first factory that knows the class wins. An unknown class falls through to nullptr, so the
  // toolkit makes that control itself.
  if (auto list = message_list::CreateMessageListControl(class_name)) return list;
  if (auto tree = city_tree::CreateCityTreeControl(class_name)) return tree;
  if (auto ad = popups::CreateTextAdControl(class_name)) return ad;
  if (ui::SameClassName(class_name, kOptionClass)) return std::make_unique<tab_bar::COptionUIA>();
  return nullptr;
}

message_list::DisplaySettings ListDisplaySettings(const display_settings::ListDisplay& prefs,
                                                  message_list::DisplaySettings current) {
  // Each colour keeps only its low 24 bits, so any high byte in the preference is dropped. The
  // other fields of current pass through unchanged.
  current.message_colour = prefs.message_color & 0xFFFFFFu;
  current.keyword_colour = prefs.keyword_color & 0xFFFFFFu;
  current.telephone_colour = prefs.telephone_color & 0xFFFFFFu;
  current.prefix_colour = prefs.prefix_color & 0xFFFFFFu;
  current.tail_colour = prefs.tail_color & 0xFFFFFFu;
  current.font_face = prefs.font_face;
  current.font_size = prefs.font_size;
  return current;
}

}  // namespace main_frame

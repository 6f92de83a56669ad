#pragma once
// The system's own controls the main window's layout names, and what the window asks of its two
// message lists.
#include <memory>
#include <string>

#include "mainwindow/display_settings/core/setting_row.h"
#include "mainwindow/message_list/message_owner.h"

namespace ui {
class Control;
}

namespace main_frame {

// "MessageListUI", "GameList", "TextAdElement", "TextAdLayout" and "OptionUIA" (any case); nullptr
// for the toolkit's own controls.
std::unique_ptr<ui::Control> CreateHostedControl(const std::string& class_name);

// The list settings of the display preferences (the selected-row look and separator stay).
message_list::DisplaySettings ListDisplaySettings(const display_settings::ListDisplay& prefs,
                                                  message_list::DisplaySettings current);

}  // namespace main_frame

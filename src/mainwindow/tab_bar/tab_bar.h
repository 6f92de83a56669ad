#pragma once
// The main window's tab bar ("TabCtrl") and its pages ("switch"). Item 0 of the bar is the feed's
// own tab, web tabs are items 1 and up, and the last two items are not tabs. Page i belongs to
// tab i.
#include <string>

#include "ui/container.h"
#include "ui/controls/button.h"

namespace tab_bar {

// The option of a tab: the item itself when it is an option, else its "mainopt" (or first option).
ui::Option* OptionOfTab(ui::Control* tab);

// The index (1 .. count - 3) of the web tab with the title, or -1.
int FindWebTab(const ui::Container& tab_bar, const std::string& title);

// Selects the option of the tab at the index (index < count - 2); false when there is none.
bool SelectTab(ui::Container& tab_bar, int index);

// "selectchanged" from an option of the bar: shows the page of the option's tab (an option
// that is not inside a tab of the bar counts as tab 0).
void OnTabSelectChanged(const ui::Container& tab_bar, ui::TabLayout& pages, const ui::Control& option);

// "closeOption" from the tab at index i >= 1: selects the tab before it, removes page i and the
// tab. False when the tab is not a closable tab of the bar.
bool OnCloseOption(ui::Container& tab_bar, ui::TabLayout& pages, ui::Control& tab);

}  // namespace tab_bar

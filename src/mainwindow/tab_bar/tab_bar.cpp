/*
 * Helpers for the tab bar and its pages, which are matched by index, so tab i shows page i.
 * OptionOfTab finds the option button inside a tab, whatever kind of tab it is. SelectTab,
 * OnTabSelectChanged and OnCloseOption all go through that option or through the tab's index in
 * the bar, so the bar and the pages stay in step. Closing a tab selects the tab before it first,
 * then removes the page and then the tab.
 */
#include "mainwindow/tab_bar/tab_bar.h"

#include "mainwindow/tab_bar/option_ui_a.h"

namespace tab_bar {
namespace {

// Items of the bar that are not tabs: the last two.
constexpr int kTrailingItems = 2;

// Depth-first and in item order: the first option found in the first branch that holds one wins.
ui::Option* FirstOptionIn(ui::Control* control) {
  if (auto* option = dynamic_cast<ui::Option*>(control)) return option;
  auto* container = dynamic_cast<ui::Container*>(control);
  if (!container) return nullptr;
  for (size_t i = 0; i < container->Count(); ++i) {
    if (ui::Option* option = FirstOptionIn(container->ItemAt(i))) return option;
  }
  return nullptr;
}

}  // namespace

ui::Option* OptionOfTab(ui::Control* tab) {
  if (!tab) return nullptr;
  // A closable tab's own option comes first, then a child named "mainopt", then any option at all.
  if (auto* closable = dynamic_cast<COptionUIA*>(tab)) return closable->MainOption();
  if (auto* option = dynamic_cast<ui::Option*>(tab->FindControl(kTabOptionName))) return option;
  return FirstOptionIn(tab);
}

int FindWebTab(const ui::Container& tab_bar, const std::string& title) {
  const int count = static_cast<int>(tab_bar.Count());
  // Compares each item's Text(), which for a closable tab is the title without its markup. With 6
  // items, i runs from 1 to 3.
  for (int i = 1; i <= count - 3; ++i) {
    if (tab_bar.ItemAt(static_cast<size_t>(i))->Text() == title) return i;
  }
  return -1;
}

bool SelectTab(ui::Container& tab_bar, int index) {
  // With 6 items, indexes 0 to 3 are accepted; the last two items are never selected.
  if (index < 0 || index >= static_cast<int>(tab_bar.Count()) - kTrailingItems) return false;
  ui::Option* option = OptionOfTab(tab_bar.ItemAt(static_cast<size_t>(index)));
  if (!option) return false;
  option->Selected(true);
  return true;
}

void OnTabSelectChanged(const ui::Container& tab_bar, ui::TabLayout& pages, const ui::Control& option) {
  int index = tab_bar.IndexOf(option.Parent());
  // An option whose parent is not an item of the bar gives -1, which here shows page 0.
  if (index < 0) index = 0;
  pages.SelectItem(index);
}

bool OnCloseOption(ui::Container& tab_bar, ui::TabLayout& pages, ui::Control& tab) {
  const int index = tab_bar.IndexOf(&tab);
  // Refuses tab 0 and tabs that are not in the bar (index -1), so the feed's tab cannot be closed.
  if (index < 1) return false;
  ui::Option* previous = OptionOfTab(tab_bar.ItemAt(static_cast<size_t>(index - 1)));
  // Selected before the removal, so a tab is still selected once this one is gone.
  if (previous) previous->Selected(true);
  // The page is removed only when one exists at that index; the tab is removed either way.
  if (static_cast<size_t>(index) < pages.Count()) pages.Remove(pages.ItemAt(static_cast<size_t>(index)));
  tab_bar.Remove(&tab);
  return true;
}

}  // namespace tab_bar

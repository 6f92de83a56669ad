#pragma once
// Plain text items of a toolkit list, read and changed as strings. Removals clear the selection
// first, so the list never keeps the index of an item that is gone.
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/list.h"

namespace list_editing {

std::vector<std::string> ItemTexts(const ui::List& list);
void SetItemTexts(ui::List& list, const std::vector<std::string>& texts);
void AppendItem(ui::List& list, const std::string& text);
// The selected item's text; nullopt when nothing is selected.
std::optional<std::string> SelectedText(const ui::List& list);
void RemoveItem(ui::List& list, ui::Control* item);
void RemoveAllItems(ui::List& list);

}  // namespace list_editing

#pragma once
// What the main window takes from the store besides the lists' fonts and colours (those come from
// the display settings row): the background of the area around the lists, and the highlight
// keywords.
#include <cstdint>
#include <string>
#include <vector>

#include "store/cppsqlite3.h"

namespace main_frame {

// The new background of `rightpanel`: the alpha byte of its current colour, the rest from the
// preferences.
uint32_t RightPanelBackground(uint32_t current, uint32_t preferred_background);

// Highlight keywords of the city feed (Highkey_tbl in row order); empty when unreadable.
std::vector<std::string> ReadHighlightKeywords(CppSQLite3DB& db);

}  // namespace main_frame

#pragma once
// The display preferences of the two message lists, as kept in Setting_tbl: colours (0xAARRGGBB)
// and the font of the notice rows, and the background of the area around the lists.
#include <cstdint>
#include <string>
#include <vector>

#include "store/cppsqlite3.h"

namespace mainframe {

struct DisplayPreferences {
  std::string font_face = "微软雅黑";
  int font_size = 28;
  uint32_t message_color = 0xFF000000;
  uint32_t keyword_color = 0xFFFF0000;
  uint32_t telephone_color = 0xFF800000;
  uint32_t prefix_color = 0xFF008080;
  uint32_t tail_color = 0xFF808080;
  uint32_t background_color = 0xFFCAC9C7;

  bool operator==(const DisplayPreferences&) const = default;
};

// The defaults overridden by the first row of Setting_tbl; the defaults when the table has no row
// or cannot be read.
DisplayPreferences ReadDisplayPreferences(CppSQLite3DB& db);

// The new background of `rightpanel`: the alpha byte of its current colour, the rest from the
// preferences.
uint32_t RightPanelBackground(uint32_t current, uint32_t preferred_background);

// Highlight keywords of the city feed (Highkey_tbl in row order); empty when unreadable.
std::vector<std::string> ReadHighlightKeywords(CppSQLite3DB& db);

}  // namespace mainframe

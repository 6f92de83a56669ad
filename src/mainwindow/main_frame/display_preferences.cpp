/*
 * Two small reads for the main window: a colour merge that keeps the current alpha, and the stored
 * highlight words.
 */
#include "mainwindow/main_frame/display_preferences.h"

#include "keywords/highlight_keywords.h"

namespace main_frame {

uint32_t RightPanelBackground(uint32_t current, uint32_t preferred_background) {
  return (current & 0xFF000000u) | (preferred_background & 0x00FFFFFFu);
}

std::vector<std::string> ReadHighlightKeywords(CppSQLite3DB& db) {
  return keywords::HighlightKeywords(db);
}

}  // namespace main_frame

/*
 * Two prompts. The dialog one makes sure the toolkit exists through the given callback before each
 * box, and the console one writes to the error stream.
 */
#include "app/gui_prompt.h"

#include <iostream>

#include "ui/dialogs.h"

namespace app {

void GuiPrompt::ShowMessage(const std::string& text, const std::string& caption) {
  ensure_toolkit_();
  ui::CurrentDialogs().ShowMessage(text, caption);
}

bool GuiPrompt::AskYesNo(const std::string& text, const std::string& caption) {
  ensure_toolkit_();
  return ui::CurrentDialogs().AskYesNo(text, caption);
}

void ConsolePrompt::ShowMessage(const std::string& text, const std::string& caption) {
  std::cerr << caption << ": " << text << std::endl;
}

bool ConsolePrompt::AskYesNo(const std::string& text, const std::string& caption) {
  // Printing the fixed answer lets a log show each question that was declined.
  std::cerr << caption << ": " << text << " -> No" << std::endl;
  return false;
}

}  // namespace app

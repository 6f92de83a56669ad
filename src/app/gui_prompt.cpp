#include "app/gui_prompt.h"

#include <iostream>

#include "ui/dialogs.h"

namespace app {

void GuiPrompt::ShowMessage(const std::string& text, const std::string& caption) {
  ensure_toolkit_();
  ui::MessageBox(nullptr, text, caption);
}

startup::Answer GuiPrompt::AskYesNo(const std::string& text, const std::string& caption) {
  ensure_toolkit_();
  return ui::AskYesNo(nullptr, text, caption) ? startup::Answer::Yes : startup::Answer::No;
}

void ConsolePrompt::ShowMessage(const std::string& text, const std::string& caption) {
  std::cerr << caption << ": " << text << std::endl;
}

startup::Answer ConsolePrompt::AskYesNo(const std::string& text, const std::string& caption) {
  std::cerr << caption << ": " << text << " -> No" << std::endl;
  return startup::Answer::No;
}

}  // namespace app

#pragma once
// The one way the program talks to the user in message boxes: a message with an OK button and a
// Yes/No question. It lives this low so that start-up, maintenance and the toolkit share it: the
// toolkit's dialog service is one (ui/dialogs.h), start-up's console fallback another, and tests
// read and answer them.
#include <string>

namespace platform {

class Prompt {
 public:
  virtual ~Prompt() = default;
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  // A question with Yes and No: true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
};

}  // namespace platform

#pragma once
// How the start-up talks to the user: plain message boxes with an OK button and one Yes/No
// question. The client shows them with the UI toolkit; tests read and answer them.
#include <string>

namespace startup {

enum class Answer { Yes, No };

class Prompt {
 public:
  virtual ~Prompt() = default;
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  virtual Answer AskYesNo(const std::string& text, const std::string& caption) = 0;
};

}  // namespace startup

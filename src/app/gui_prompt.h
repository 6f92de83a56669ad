#pragma once
// Start-up's message boxes and questions shown as the toolkit's dialogs. The toolkit (and with
// it the display connection) is created only when the first box is shown or the windows start,
// so update mode never needs a display.
#include <functional>

#include "platform/prompt.h"

namespace app {

class GuiPrompt : public platform::Prompt {
 public:
  explicit GuiPrompt(std::function<void()> ensure_toolkit) : ensure_toolkit_(std::move(ensure_toolkit)) {}
  void ShowMessage(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;

 private:
  std::function<void()> ensure_toolkit_;
};

// For scripted runs without a user (VOVUZOZO_NONINTERACTIVE=1): messages go to the error
// stream and every question is answered "No", which never ends another client.
class ConsolePrompt : public platform::Prompt {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
};

}  // namespace app

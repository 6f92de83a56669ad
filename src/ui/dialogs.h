#pragma once
// Message boxes, Yes/No questions and modal child windows go through one replaceable service,
// so tests can read what the user was told and answer in the user's place. The service is the
// program's one prompt (platform/prompt.h) shown with the toolkit, with an owner window added.
#include <memory>
#include <string>

#include "platform/prompt.h"

namespace ui {

class Window;

// The buttons and icons of the program's message boxes.
inline constexpr char kOkText[] = "确定";
inline constexpr char kYesText[] = "是";
inline constexpr char kNoText[] = "否";
inline constexpr char kCancelText[] = "取消";
inline constexpr char kInformationIcon[] = "msg_information.png";
inline constexpr char kQuestionIcon[] = "msg_question.png";

class Dialogs : public platform::Prompt {
 public:
  // An information box with an OK button.
  virtual void Message(Window* owner, const std::string& text, const std::string& caption) = 0;
  // A Yes/No question; true for Yes.
  virtual bool Question(Window* owner, const std::string& text, const std::string& caption) = 0;
  // Runs a child window modally over its owner; returns its close result.
  virtual int RunModal(Window& child, Window* owner) = 0;

  // The prompt without an owner: the boxes are centred on the screen.
  void ShowMessage(const std::string& text, const std::string& caption) final {
    Message(nullptr, text, caption);
  }
  bool AskYesNo(const std::string& text, const std::string& caption) final {
    return Question(nullptr, text, caption);
  }
};

// The service in use (Qt message boxes unless replaced).
Dialogs& CurrentDialogs();
// Replaces the service; returns the previous one. nullptr restores the Qt one.
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs);

// Shorthands through the current service.
inline void MessageBox(Window* owner, const std::string& text, const std::string& caption = "提示") {
  CurrentDialogs().Message(owner, text, caption);
}
inline bool AskYesNo(Window* owner, const std::string& text, const std::string& caption = "提示") {
  return CurrentDialogs().Question(owner, text, caption);
}
inline int RunModal(Window& child, Window* owner) {
  return CurrentDialogs().RunModal(child, owner);
}

}  // namespace ui

#pragma once
// A dialogs service for tests: records every message, question and modal window, answers
// questions as told, and lets the test drive a modal child window before it returns.
#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace ui::testing {

class RecordingDialogs : public Dialogs {
 public:
  struct Entry {
    std::string kind;  // "message", "question" or "modal"
    std::string text;  // the text, or the class name of a modal window
    std::string caption;
  };

  void Message(Window* owner, const std::string& text, const std::string& caption) override;
  bool Question(Window* owner, const std::string& text, const std::string& caption) override;
  // Opens the child modeless, runs the handler on it (if any) and returns the handler's result
  // (or the preset result); the child is closed and released before this returns, as after a
  // real modal run.
  int RunModal(Window& child, Window* owner) override;

  void AnswerQuestionsWith(bool yes) { answer_ = yes; }
  void OnModal(std::function<int(Window&)> handler) { on_modal_ = std::move(handler); }
  void SetModalResult(int result) { modal_result_ = result; }

  const std::vector<Entry>& Entries() const { return entries_; }
  // True when a message or question with exactly this text was shown.
  bool Said(const std::string& text) const;
  // The last entry, or an empty one.
  Entry Last() const { return entries_.empty() ? Entry{} : entries_.back(); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  bool answer_ = false;
  int modal_result_ = 0;
  std::function<int(Window&)> on_modal_;
};

}  // namespace ui::testing

/*
 * Records each dialog request in order instead of showing it; a question returns the preset
 * answer, and a modal run shows the child modeless and closes it here.
 */
#include "ui/testing/recording_dialogs.h"

#include "ui/window.h"

namespace ui::testing {

void RecordingDialogs::Message(Window*, const std::string& text, const std::string& caption) {
  entries_.push_back({"message", text, caption});
}

bool RecordingDialogs::Question(Window*, const std::string& text, const std::string& caption) {
  entries_.push_back({"question", text, caption});
  return answer_;
}

int RecordingDialogs::RunModal(Window& child, Window* owner) {
  entries_.push_back({"modal", child.ClassName(), ""});
  // A child that cannot be created gives -1 and is never shown, as ShowModal does for a failed
  // Create.
  if (!child.IsCreated() && !child.Create(owner)) return -1;
  child.Show();
  int result = on_modal_ ? on_modal_(child) : modal_result_;
  // As after a real modal run, the window is gone and released when this returns.
  if (child.IsCreated()) child.CloseNow(result);
  return result;
}

bool RecordingDialogs::Said(const std::string& text) const {
  for (const Entry& e : entries_) {
    if (e.kind != "modal" && e.text == text) return true;
  }
  return false;
}

}  // namespace ui::testing

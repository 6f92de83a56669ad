#pragma once
// "Edit" (one line: "return", "textchanged", "setfocus", "killfocus") and "RichEdit" (several
// lines of plain text), both native Qt editors so input methods and selection work as usual. A
// right click on a RichEdit raises "contextmenu" with the pointer's screen position (x, y) as its
// arguments instead of showing a menu of its own: the window decides which menu, if any.
#include <string>

#include "ui/control.h"

class QLineEdit;
class QTextEdit;

namespace ui {

class Edit : public Control {
 public:
  AccessibleRole Role() const override {
    return IsPassword() ? AccessibleRole::kPasswordText : AccessibleRole::kText;
  }
  // The label beside it, else its placeholder, else its tooltip, else its control name.
  std::string AccessibleName() const override;
  Edit();
  std::string Text() const override;
  void SetText(const std::string& text) override;
  bool IsReadOnly() const;
  void SetReadOnly(bool read_only);
  bool IsPassword() const;
  void SetPassword(bool password);
  void SetMaxChar(int max_chars);
  void SelectAll();
  void SetEnabled(bool enabled) override;
  void AttachTo(Window* window, Container* parent) override;

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;

 private:
  void UpdateStyle();
  QLineEdit* edit_;
  Color border_color_ = 0xFFA0A0A0;
  Color bk_color_ = 0xFFFFFFFF;
  Rect text_padding_{4, 0, 4, 0};
};

class RichEdit : public Control {
 public:
  AccessibleRole Role() const override { return AccessibleRole::kText; }
  std::string AccessibleName() const override { return NameWithoutText(); }
  RichEdit();
  std::string Text() const override;
  void SetText(const std::string& text) override;
  void AppendText(const std::string& text);
  // Puts the text at the caret, in place of the selection; the caret ends after it. Works on a
  // read-only edit too (the window composes for the user there).
  void InsertText(const std::string& text);
  // Deletes the selection, or else the character before the caret.
  void DeleteBeforeCaret();
  // The caret as a character index, and its move (clamped to the text).
  int CaretPosition() const;
  void SetCaretPosition(int position);
  // Selection and clipboard.
  bool HasSelection() const;
  std::string SelectedText() const;
  void SetSelection(int start, int end);
  void SelectAll();
  void Cut();
  void Copy();
  void Paste();
  // True when the clipboard holds text that Paste would insert.
  bool CanPaste() const;
  bool IsReadOnly() const;
  void SetReadOnly(bool read_only);
  void AttachTo(Window* window, Container* parent) override;
  // Enter inserts a line break (true) or raises "return" (false).
  void SetWantReturn(bool want) { want_return_ = want; }
  bool WantReturn() const { return want_return_; }

 protected:
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override;

 private:
  void UpdateStyle();
  QTextEdit* edit_;
  bool want_return_ = true;
  Color border_color_ = 0xFFA0A0A0;
  Color bk_color_ = 0xFFFFFFFF;
};

}  // namespace ui

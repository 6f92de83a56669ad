/*
 * Edit wraps a single-line native editor and RichEdit a multi-line plain-text one. Both come from
 * FocusReporting, which turns focus changes into "setfocus" and "killfocus". Appearance comes from
 * a Qt style sheet that UpdateStyle rebuilds from the border, background and text colors (and
 * padding for Edit) whenever one of them changes. Fonts are pushed at AttachTo, or at a "font"
 * change once attached. RichEdit's editor intercepts Enter when WantReturn is false, and
 * intercepts right presses to raise "contextmenu" instead of showing Qt's menu.
 */
#include "ui/controls/edit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>

#include "ui/accessibility_internal.h"
#include "ui/control_widget_internal.h"
#include "ui/fonts_internal.h"
#include "ui/native_internal.h"

namespace ui {
namespace {

// Colors are ARGB, with alpha in the top byte. For example, 0xFFA0A0A0 becomes
// "rgba(160,160,160,1)".
QString CssColor(Color c) {
  return QString("rgba(%1,%2,%3,%4)")
      .arg((c >> 16) & 0xFF)
      .arg((c >> 8) & 0xFF)
      .arg(c & 0xFF)
      .arg(((c >> 24) & 0xFF) / 255.0);
}

// Native editors that report focus changes to their control.
template <class Base>
class FocusReporting : public Base {
 public:
  explicit FocusReporting(Control* control) : control_(control) {}

 protected:
  void focusInEvent(QFocusEvent* e) override {
    // The base handler runs first, so Qt's own focus handling is done before anything listening to
    // the notification acts.
    Base::focusInEvent(e);
    control_->Notify("setfocus");
  }
  void focusOutEvent(QFocusEvent* e) override {
    Base::focusOutEvent(e);
    control_->Notify("killfocus");
  }
  Control* control_;
};

class LineEditWidget : public FocusReporting<QLineEdit> {
 public:
  using FocusReporting::FocusReporting;
};

class TextEditWidget : public FocusReporting<QTextEdit> {
 public:
  explicit TextEditWidget(RichEdit* control) : FocusReporting(control), rich_(control) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Both the main Return and the keypad Enter key are consumed when line breaks are not wanted.
    // The editor never sees them.
    if (enter && !rich_->WantReturn()) {
      rich_->Notify("return");
      return;
    }
    QTextEdit::keyPressEvent(e);
  }
  // The window shows the menu it wants (see RichEdit): a right press tells it where, and the
  // platform's own menu never appears. Presses come through the viewport, or to the editor itself.
  bool viewportEvent(QEvent* e) override { return RightPress(e) || QTextEdit::viewportEvent(e); }
  bool event(QEvent* e) override { return RightPress(e) || QTextEdit::event(e); }
  // Every right press is consumed, so the caret stays put, but the notification is raised only
  // while enabled.
  bool RightPress(QEvent* e) {
    if (e->type() != QEvent::MouseButtonPress) return false;
    auto* mouse = static_cast<QMouseEvent*>(e);
    if (mouse->button() != Qt::RightButton) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    if (rich_->IsEnabled()) rich_->Notify("contextmenu", global.x(), global.y());
    e->accept();
    return true;
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    // Mouse-reason menu events are already covered by RightPress, so only keyboard and other
    // reasons notify here, which avoids a double "contextmenu". Accepting without calling the base
    // shows no native menu.
    if (e->reason() != QContextMenuEvent::Mouse && rich_->IsEnabled())
      rich_->Notify("contextmenu", e->globalPos().x(), e->globalPos().y());
    e->accept();
  }

 private:
  RichEdit* rich_;
};

}  // namespace

Edit::Edit() : Control("Edit", new LineEditWidget(this)) {
  // The widget is created before the Control base takes it, and is fetched back here.
  edit_ = static_cast<QLineEdit*>(WidgetOf(this));
  QObject::connect(edit_, &QLineEdit::returnPressed, [this] { Notify("return"); });
  // textEdited fires only for user edits, so SetText raises no "textchanged" on an Edit.
  QObject::connect(edit_, &QLineEdit::textEdited, [this](const QString&) { Notify("textchanged"); });
  UpdateStyle();
}

std::string Edit::AccessibleName() const {
  std::string name = LabelBeside();
  if (name.empty()) name = edit_->placeholderText().toStdString();
  return name.empty() ? NameWithoutText() : name;
}

std::string Edit::Text() const {
  return edit_->text().toStdString();
}

void Edit::SetText(const std::string& text) {
  edit_->setText(QString::fromStdString(text));
}

bool Edit::IsReadOnly() const {
  return edit_->isReadOnly();
}

void Edit::SetReadOnly(bool read_only) {
  edit_->setReadOnly(read_only);
}

bool Edit::IsPassword() const {
  return edit_->echoMode() == QLineEdit::Password;
}

void Edit::SetPassword(bool password) {
  edit_->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

void Edit::SetMaxChar(int max_chars) {
  // Zero or a negative value restores Qt's default maximum length of 32767.
  edit_->setMaxLength(max_chars > 0 ? max_chars : 32767);
}

void Edit::SelectAll() {
  edit_->selectAll();
}

void Edit::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  // The background switches to gray while disabled, so the style sheet must be rebuilt.
  UpdateStyle();
}

void Edit::AttachTo(Window* window, Container* parent) {
  Control::AttachTo(window, parent);
  edit_->setFont(QtFont(Font()));
}

void Edit::UpdateStyle() {
  // A text color of 0 means unset and falls back to opaque black.
  Color text = TextColor() ? TextColor() : 0xFF000000;
  edit_->setStyleSheet(
      QString("QLineEdit{border:1px solid %1;background:%2;color:%3;padding:%4px %5px %6px %7px;}")
          .arg(CssColor(border_color_), CssColor(IsEnabled() ? bk_color_ : 0xFFF0F0F0), CssColor(text))
          .arg(text_padding_.top)
          .arg(text_padding_.right)
          .arg(text_padding_.bottom)
          .arg(text_padding_.left));
}

AttributeStatus Edit::SetAttr(const std::string& name, const std::string& value) {
  if (name == "password" || name == "readonly") {
    auto v = ParseBool(value);
    if (!v) return AttributeStatus::kBadValue;
    name == "password" ? SetPassword(*v) : SetReadOnly(*v);
  } else if (name == "maxchar") {
    auto v = ParseInt(value);
    if (!v) return AttributeStatus::kBadValue;
    SetMaxChar(*v);
  } else if (name == "tipvalue" || name == "placeholder") {
    edit_->setPlaceholderText(QString::fromStdString(value));
    // The accessible name falls back to the placeholder, so it is refreshed here.
    RefreshAccessibleName(edit_);
  } else if (name == "bordercolor" || name == "bkcolor") {
    auto c = ParseColor(value);
    if (!c) return AttributeStatus::kBadValue;
    (name == "bordercolor" ? border_color_ : bk_color_) = *c;
    UpdateStyle();
  } else if (name == "textpadding") {
    auto r = ParseRect(value);
    if (!r) return AttributeStatus::kBadValue;
    text_padding_ = *r;
    UpdateStyle();
  } else if (name == "numberonly") {
    auto v = ParseBool(value);
    if (!v) return AttributeStatus::kBadValue;
    // Allows digits only, and allows empty text. The validator is parented to the editor. A false
    // value removes it.
    edit_->setValidator(*v ? new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit_) : nullptr);
  } else {
    AttributeStatus status = Control::SetAttr(name, value);
    // The font is pushed only when attached. Otherwise AttachTo pushes it later.
    if (status == AttributeStatus::kApplied && (name == "textcolor" || name == "font")) {
      UpdateStyle();
      if (GetWindow()) edit_->setFont(QtFont(Font()));
    }
    return status;
  }
  return AttributeStatus::kApplied;
}

RichEdit::RichEdit() : Control("RichEdit", new TextEditWidget(this)) {
  edit_ = static_cast<QTextEdit*>(WidgetOf(this));
  // Pasted or dropped rich content arrives as plain text.
  edit_->setAcceptRichText(false);
  // Unlike Edit, this also fires for changes made in code, such as SetText, AppendText and
  // InsertText.
  QObject::connect(edit_, &QTextEdit::textChanged, [this] { Notify("textchanged"); });
  UpdateStyle();
}

std::string RichEdit::Text() const {
  return edit_->toPlainText().toStdString();
}

void RichEdit::SetText(const std::string& text) {
  edit_->setPlainText(QString::fromStdString(text));
}

void RichEdit::AppendText(const std::string& text) {
  // Moves the user's caret to the end as well, so the text is appended there.
  edit_->moveCursor(QTextCursor::End);
  edit_->insertPlainText(QString::fromStdString(text));
}

void RichEdit::InsertText(const std::string& text) {
  edit_->textCursor().insertText(QString::fromStdString(text));
  // Scrolls so the caret stays in view after the insertion.
  edit_->ensureCursorVisible();
}

void RichEdit::DeleteBeforeCaret() {
  // The cursor is a copy, so it must be set back for the widget's caret to follow.
  QTextCursor cursor = edit_->textCursor();
  cursor.deletePreviousChar();  // the selection when there is one
  edit_->setTextCursor(cursor);
}

int RichEdit::CaretPosition() const {
  return edit_->textCursor().position();
}

void RichEdit::SetCaretPosition(int position) {
  QTextCursor cursor = edit_->textCursor();
  // The character count includes the final paragraph separator, so the last caret position is
  // count - 1. For example, with "abc" the count is 4, and SetCaretPosition(10) lands at 3.
  cursor.setPosition(std::clamp(position, 0, static_cast<int>(edit_->document()->characterCount()) - 1));
  edit_->setTextCursor(cursor);
}

bool RichEdit::HasSelection() const {
  return edit_->textCursor().hasSelection();
}

std::string RichEdit::SelectedText() const {
  // Qt marks line breaks in a selection with the paragraph separator; give them back as "\n".
  return edit_->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n').toStdString();
}

// The anchor goes to start and the caret to end, so a start after end gives a backward selection.
// Both are clamped as for the caret.
void RichEdit::SetSelection(int start, int end) {
  const int last = static_cast<int>(edit_->document()->characterCount()) - 1;
  QTextCursor cursor = edit_->textCursor();
  cursor.setPosition(std::clamp(start, 0, last));
  cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
  edit_->setTextCursor(cursor);
}

void RichEdit::SelectAll() {
  edit_->selectAll();
}

void RichEdit::Cut() {
  edit_->cut();
}

void RichEdit::Copy() {
  edit_->copy();
}

void RichEdit::Paste() {
  edit_->paste();
}

bool RichEdit::CanPaste() const {
  return edit_->canPaste();
}

bool RichEdit::IsReadOnly() const {
  return edit_->isReadOnly();
}

void RichEdit::SetReadOnly(bool read_only) {
  edit_->setReadOnly(read_only);
}

void RichEdit::AttachTo(Window* window, Container* parent) {
  Control::AttachTo(window, parent);
  edit_->setFont(QtFont(Font()));
}

void RichEdit::UpdateStyle() {
  Color text = TextColor() ? TextColor() : 0xFF000000;
  edit_->setStyleSheet(QString("QTextEdit{border:1px solid %1;background:%2;color:%3;}")
                           .arg(CssColor(border_color_), CssColor(bk_color_), CssColor(text)));
}

AttributeStatus RichEdit::SetAttr(const std::string& name, const std::string& value) {
  // All these flags are parsed, so a bad value is rejected, but only "readonly", "wantreturn" and
  // "vscrollbar" have an effect.
  if (name == "readonly" || name == "wantreturn" || name == "multiline" || name == "vscrollbar" ||
      name == "autovscroll" || name == "rich" || name == "wantctrlreturn" || name == "wanttab") {
    auto v = ParseBool(value);
    if (!v) return AttributeStatus::kBadValue;
    if (name == "readonly") SetReadOnly(*v);
    if (name == "wantreturn") want_return_ = *v;
    if (name == "vscrollbar")
      edit_->setVerticalScrollBarPolicy(*v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    return AttributeStatus::kApplied;
  }
  if (name == "bordercolor" || name == "bkcolor") {
    auto c = ParseColor(value);
    if (!c) return AttributeStatus::kBadValue;
    (name == "bordercolor" ? border_color_ : bk_color_) = *c;
    UpdateStyle();
    return AttributeStatus::kApplied;
  }
  // After the base applies "textcolor" the style is rebuilt, and after "font" the font is pushed
  // if attached.
  AttributeStatus status = Control::SetAttr(name, value);
  if (status == AttributeStatus::kApplied && name == "textcolor") UpdateStyle();
  if (status == AttributeStatus::kApplied && name == "font" && GetWindow()) edit_->setFont(QtFont(Font()));
  return status;
}

}  // namespace ui

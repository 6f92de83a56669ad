#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPixmap>

#include "ui/image_string_internal.h"
#include "ui/native_internal.h"
#include "ui/window.h"

namespace ui {
namespace {

// The program speaks Chinese whatever the desktop's locale, so the buttons are named here
// instead of by Qt's translations.
void NameButtons(QMessageBox& box) {
  const std::pair<QMessageBox::StandardButton, const char*> names[] = {{QMessageBox::Ok, kOkText},
                                                                       {QMessageBox::Yes, kYesText},
                                                                       {QMessageBox::No, kNoText},
                                                                       {QMessageBox::Cancel, kCancelText}};
  for (const auto& [button, text] : names) {
    if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(text));
  }
}

// The program's own icon from the skin; Qt's stock icon when the skin has none.
void SetSkinIcon(QMessageBox& box, const char* file) {
  if (const QPixmap* icon = SkinImage(file); icon && !icon->isNull()) box.setIconPixmap(*icon);
}

class QtDialogs : public Dialogs {
 public:
  void Message(Window* owner, const std::string& text, const std::string& caption) override {
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, WidgetOf(owner));
    NameButtons(box);
    SetSkinIcon(box, kInformationIcon);
    box.exec();
  }
  bool Question(Window* owner, const std::string& text, const std::string& caption) override {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, WidgetOf(owner));
    NameButtons(box);
    SetSkinIcon(box, kQuestionIcon);
    return box.exec() == QMessageBox::Yes;
  }
  int RunModal(Window& child, Window* owner) override { return child.ShowModal(owner); }
};

std::unique_ptr<Dialogs>& Slot() {
  static std::unique_ptr<Dialogs> dialogs = std::make_unique<QtDialogs>();
  return dialogs;
}

}  // namespace

Dialogs& CurrentDialogs() {
  return *Slot();
}

std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs) {
  std::unique_ptr<Dialogs> previous = std::move(Slot());
  Slot() = dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>();
  return previous;
}

}  // namespace ui

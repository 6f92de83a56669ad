#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPixmap>

#include "ui/image_string_internal.h"
#include "ui/native_internal.h"
#include "ui/window.h"
#include "ui/window_internal.h"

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

// A box over its owner: Qt makes the owner its transient parent; it is placed by the toolkit's
// rule once its size is known (the box sizes itself when shown).
class OwnedMessageBox : public QMessageBox {
 public:
  OwnedMessageBox(Icon icon, const std::string& caption, const std::string& text, StandardButtons buttons,
                  Window* owner, const char* skin_icon)
      : QMessageBox(icon, QString::fromStdString(caption), QString::fromStdString(text), buttons,
                    WidgetOf(owner)) {
    NameButtons(*this);
    SetSkinIcon(*this, skin_icon);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    PlaceOnOwner(*this, parentWidget());
  }
};

class QtDialogs : public Dialogs {
 public:
  void Message(Window* owner, const std::string& text, const std::string& caption) override {
    OwnedMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, owner, kInformationIcon);
    box.exec();
  }
  bool Question(Window* owner, const std::string& text, const std::string& caption) override {
    OwnedMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner,
                        kQuestionIcon);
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

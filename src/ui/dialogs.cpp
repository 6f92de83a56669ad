#include "ui/dialogs.h"

#include <QMessageBox>

#include "ui/native_internal.h"
#include "ui/window.h"

namespace ui {
namespace {

class QtDialogs : public Dialogs {
 public:
  void Message(Window* owner, const std::string& text, const std::string& caption) override {
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, WidgetOf(owner));
    box.exec();
  }
  bool Question(Window* owner, const std::string& text, const std::string& caption) override {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, WidgetOf(owner));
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

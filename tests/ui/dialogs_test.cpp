// The program's own message boxes, as the user sees them: Chinese buttons whatever the locale,
// the program's icons, and the answer the user clicked.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include "ui/testing/app.h"

namespace ui {
namespace {

struct Seen {
  std::vector<std::string> buttons;
  bool has_icon = false;
};

// Reads the open box once it runs, then clicks the button with the text.
void AnswerWhenShown(Seen* seen, const std::string& click) {
  QTimer::singleShot(0, [seen, click] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return AnswerWhenShown(seen, click);  // not shown yet
    seen->has_icon = !box->iconPixmap().isNull() && box->iconPixmap().width() == 48;
    for (QAbstractButton* b : box->buttons()) {
      seen->buttons.push_back(b->text().toStdString());
      if (b->text().toStdString() == click) b->click();
    }
  });
}

TEST(QtDialogsTest, ChineseButtonsAndTheProgramsIconsWhateverTheLocale) {
  testing::App app;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  auto recording = SetDialogs(nullptr);  // the real message boxes

  Seen message;
  AnswerWhenShown(&message, kOkText);
  MessageBox(nullptr, "请输入用户名", "提示");
  EXPECT_EQ(message.buttons, std::vector<std::string>{kOkText});
  EXPECT_TRUE(message.has_icon);

  Seen yes, no;
  AnswerWhenShown(&yes, kYesText);
  EXPECT_TRUE(AskYesNo(nullptr, "是否退出？"));
  AnswerWhenShown(&no, kNoText);
  EXPECT_FALSE(AskYesNo(nullptr, "是否退出？"));
  std::sort(no.buttons.begin(), no.buttons.end());
  EXPECT_EQ(no.buttons, (std::vector<std::string>{kNoText, kYesText}));
  EXPECT_TRUE(no.has_icon);

  SetDialogs(std::move(recording));
}

}  // namespace
}  // namespace ui

// The login layout as the login window drives it: the two boxes drawn by their markup text.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "ui/controls/button.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"
#include "ui/window.h"

namespace ui {
namespace {

class LoginLayout : public Window {
 public:
  std::string ClassName() const override { return "LoginDialog"; }
  std::string LayoutFile() const override { return "logindialog.xml"; }
};

// Pixels of the check box's blue fill in the left cell of a box button.
int BluePixels(Control* box) {
  QImage image = testing::WidgetOf(box)->grab().toImage();
  int blue = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < 21 && x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      blue += c.blue() > 150 && c.red() < 90 && c.green() < 140;
    }
  }
  return blue;
}

TEST(LoginLayoutTest, CheckedAndUncheckedBoxTextsDrawDifferentBoxes) {
  testing::App app;
  auto w = app.Open<LoginLayout>();
  ASSERT_TRUE(w) << w->LastError();
  Button* save = w.Find<Button>("savepwdchk");
  ASSERT_NE(save, nullptr);
  save->SetText("{l}{x 21}保存密码{/l}");
  EXPECT_EQ(BluePixels(save), 0);
  save->SetText("{l}{i imagelist.checkbox.png 6 0}保存密码{/l}");
  EXPECT_GT(BluePixels(save), 60);  // most of the 13 x 13 box
  // The caption text is drawn in both states at the same place.
  EXPECT_EQ(MeasureMarkupWidth("{l}{x 21}保存密码{/l}", MarkupStyle{}),
            MeasureMarkupWidth("{l}{i imagelist.checkbox.png 6 0}保存密码{/l}", MarkupStyle{}));
}

TEST(LoginLayoutTest, ServerPanelTogglesAndTakesRoom) {
  testing::App app;
  auto w = app.Open<LoginLayout>();
  Control* panel = w.Find("ippanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(testing::WidgetOf(panel)->isVisible());
  panel->SetVisible(true);
  EXPECT_TRUE(testing::WidgetOf(panel)->isVisible());
  EXPECT_GT(testing::WidgetOf(panel)->height(), 0);
  // The whole panel lies inside the window.
  QWidget* root = testing::WidgetOf(w.window());
  QPoint bottom = testing::WidgetOf(panel)->mapTo(root, QPoint(0, testing::WidgetOf(panel)->height()));
  EXPECT_LE(bottom.y(), root->height());
}

}  // namespace
}  // namespace ui

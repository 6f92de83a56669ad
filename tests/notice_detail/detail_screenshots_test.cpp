// Renders the detail window (with its download panel open) and the user information window as
// the user sees them, to <build>/screenshots/, and checks that the notice text is painted in the
// detail text colour of the display settings.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstdlib>

#include "detail_window_fixture.h"
#include "store/config_store.h"
#include "support/isolation.h"
#include "ui/testing/native.h"

namespace notice_detail_test {
namespace {

std::filesystem::path ShotFolder() {
  return testsupport::ScreenshotFolder();
}

// Pixels of the control's area within `tolerance` of the colour.
int PixelsNear(const QImage& image, ui::Window& window, const char* control, QRgb colour,
               int tolerance = 60) {
  QWidget* widget = ui::testing::WidgetOf(window.FindControl(control));
  if (widget == nullptr) return -1;
  const QRect area = widget->rect().translated(widget->mapTo(ui::testing::WidgetOf(window), QPoint(0, 0)));
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
              std::abs(qBlue(p) - qBlue(colour)) <=
          tolerance)
        ++count;
    }
  }
  return count;
}

TEST_F(DetailWindowTest, ScreenshotsOfTheDetailAndUserInformationWindows) {
  // A green notice text and a purple telephone, as the display settings would store them.
  db_.execDML("update Setting_tbl set detailmsgcolor=32768, detailtelcolor=8388736");
  OpenFeed();
  const int32_t slot = PublishOwnNotice("北京到上海 急需9.6米高栏车 装钢材30吨 今天装车 价格面议 '--");
  ASSERT_GE(slot, 0);
  const auto folder = ShotFolder();
  OpenDetail(slot, [&](ui::Window& window) {
    if (window.ClassName() == "UserInfoDialog") {
      EXPECT_TRUE(app_.WaitFor([&] { return window.FindControl("txtusername")->Text() == "演示用户"; }));
      const auto file = folder / "userinfo_dialog.png";
      EXPECT_TRUE(ui::testing::SaveScreenshot(window, file));
      return 1;
    }
    window.FindControl("downloadpanel")->SetVisible(true);
    window.FindControl("downstate")->SetText("已下载 532 字节  总 1.30 KB字节");
    const auto file = folder / "detail_dialog.png";
    EXPECT_TRUE(ui::testing::SaveScreenshot(window, file));
    const QImage image(QString::fromStdString(file.string()));
    EXPECT_GT(PixelsNear(image, window, "detail_msg", qRgb(0, 0x80, 0)), 40);
    EXPECT_GT(PixelsNear(image, window, "detail_tel", qRgb(0x80, 0, 0x80)), 40);
    EXPECT_TRUE(ui::testing::Click(window.FindControl("userbtn")));
    return 1;
  });
}

}  // namespace
}  // namespace notice_detail_test

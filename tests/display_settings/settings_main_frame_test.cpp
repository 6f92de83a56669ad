// The display settings end to end: the main window's menu opens the settings window, a colour is
// picked from the palette and a font chosen with real input, the save reaches the main window
// (2024 / 103), and the city feed's rows are painted again in the new colour and font.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "main_frame_fixture.h"
#include "mainwindow/display_settings/setting_dialog.h"
#include "palette_access.h"
#include "support/isolation.h"
#include "ui/controls/combo.h"
#include "ui/menu.h"
#include "ui/testing/native.h"

namespace mainframe_test {
namespace {

// Pixels of the newest row's area in the window's picture whose green clearly exceeds their red
// and blue: the glyphs of text drawn in green, smoothed edges included, and nothing of the black,
// dark red and grey parts of a row in the default colours.
int GreenPixelsOfNewestRow(const ui::Window& window, const message_list::CMessageListUI& list) {
  const QImage picture = ui::testing::WidgetOf(window)->grab().toImage();
  if (list.PaintedRows().empty()) return -1;
  const ui::Rect& row = list.PaintedRows().front().rect;
  const QPoint origin = ui::testing::WidgetOf(&list)->mapTo(ui::testing::WidgetOf(window), QPoint(0, 0));
  int green = 0;
  for (int y = row.top; y < row.bottom; ++y) {
    for (int x = row.left; x < row.right; ++x) {
      const QRgb p = picture.pixel(origin + QPoint(x, y));
      if (qGreen(p) - std::max(qRed(p), qBlue(p)) >= 40) ++green;
    }
  }
  return green;
}

// The height in pixels of the tallest band of consecutive pixel rows of the newest row's area that
// hold dark ink (the message text, in the default black): the height of one line of its glyphs.
int InkHeightOfNewestRow(const ui::Window& window, const message_list::CMessageListUI& list) {
  const QImage picture = ui::testing::WidgetOf(window)->grab().toImage();
  if (list.PaintedRows().empty()) return -1;
  const ui::Rect& row = list.PaintedRows().front().rect;
  const QPoint origin = ui::testing::WidgetOf(&list)->mapTo(ui::testing::WidgetOf(window), QPoint(0, 0));
  int tallest = 0;
  int band = 0;
  for (int y = row.top; y < row.bottom; ++y) {
    bool inked = false;
    for (int x = row.left; x < row.right && !inked; ++x) {
      const QRgb p = picture.pixel(origin + QPoint(x, y));
      inked = std::max({qRed(p), qGreen(p), qBlue(p)}) < 90;
    }
    band = inked ? band + 1 : 0;
    tallest = std::max(tallest, band);
  }
  return tallest;
}

TEST_F(MainFrameTest, ColourAndFontChosenInTheSettingsWindowRepaintTheFeed) {
  auto w = OpenWithTheNewestNoticePainted();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  constexpr uint32_t kGreen = 0x009300;  // row 2, column 4 of the palette
  ASSERT_NE(master->Display().message_colour, kGreen);
  EXPECT_EQ(GreenPixelsOfNewestRow(w.window(), *master), 0);

  std::string chosen_font;
  std::string title;
  app_.dialogs().OnModal([&](ui::Window& child) {
    auto* dialog = dynamic_cast<display_settings::SettingDialog*>(&child);
    if (!dialog) return 0;
    title = child.Title();
    if (!ui::testing::Click(dialog->FindControl("msgcolorbtn")) || !dialog->OpenPicker()) return 0;
    display_settings::CColorPicker* picker = dialog->OpenPicker();
    if (!app_.WaitFor([&] { return display_test::Swatch(*picker, 1, 3) != nullptr; })) return 0;
    if (!ui::testing::Click(display_test::Swatch(*picker, 1, 3))) return 0;
    if (!app_.WaitFor([&] { return dialog->OpenPicker() == nullptr; })) return 0;
    auto* fonts = dialog->Find<ui::Combo>("fontcmb");
    const std::string before = fonts->Text();
    ui::testing::PressKey(fonts, fonts->CurSel() > 0 ? ui::KeyEvent::Key::kUp : ui::KeyEvent::Key::kDown);
    chosen_font = fonts->Text();
    if (chosen_font == before) return 0;
    ui::testing::Click(dialog->FindControl("savebtn"));
    return dialog->Result();
  });

  ASSERT_TRUE(w.Click("menu7"));
  ASSERT_TRUE(ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu7_1"));
  ASSERT_TRUE(app_.WaitFor([&] { return !chosen_font.empty(); }));
  EXPECT_EQ(title, "版面设置");
  ASSERT_TRUE(app_.WaitFor([&] { return master->Display().message_colour == kGreen; }));
  EXPECT_EQ(master->Display().font_face, chosen_font);
  EXPECT_EQ(List(w, "Search")->Display().message_colour, kGreen);
  EXPECT_EQ(List(w, "Search")->Display().font_face, chosen_font);
  EXPECT_EQ(w->AppliedPreferences().message_color, 0xFF000000u | kGreen);

  // The newest notice is painted again, its text now in the chosen colour.
  const std::filesystem::path shots = testsupport::ScreenshotFolder();
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), shots / "main_frame_display_settings.png"));
  // Well over the handful a stray green dot could give: a whole line of text.
  EXPECT_GT(GreenPixelsOfNewestRow(w.window(), *master), 150);
}

// Every font the settings window offers, chosen at 28 and saved, paints the feed's rows in glyphs
// of about that size (a face name the markup misread would give its 10-pixel fallback); "恢复默认"
// gives back the layout's first font.
TEST_F(MainFrameTest, EveryOfferedFontAt28PaintsReadableRowsAndTheDefaultsRestoreTheFirst) {
  auto w = OpenWithTheNewestNoticePainted();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");

  // Runs the settings window once: `choose` acts on it, then it is saved.
  const auto run_settings = [&](const std::function<void(display_settings::SettingDialog&)>& choose) {
    bool ran = false;
    app_.dialogs().OnModal([&](ui::Window& child) {
      auto* dialog = dynamic_cast<display_settings::SettingDialog*>(&child);
      if (!dialog) return 0;
      choose(*dialog);
      ran = true;
      ui::testing::Click(dialog->FindControl("savebtn"));
      return dialog->Result();
    });
    if (!w.Click("menu7") || !ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu7_1")) return false;
    return app_.WaitFor([&] { return ran; });
  };

  std::vector<std::string> offered;
  ASSERT_TRUE(run_settings([&](display_settings::SettingDialog& dialog) {
    auto* fonts = dialog.Find<ui::Combo>("fontcmb");
    for (int i = 0; i < fonts->Count(); ++i) offered.push_back(fonts->ItemText(i));
  }));
  ASSERT_GE(offered.size(), 3u);
  for (size_t i = 0; i < offered.size(); ++i) {
    SCOPED_TRACE(offered[i]);
    ASSERT_TRUE(run_settings([&](display_settings::SettingDialog& dialog) {
      dialog.Find<ui::Combo>("fontcmb")->SelectItem(static_cast<int>(i));
      auto* sizes = dialog.Find<ui::Combo>("fontsizecmb");
      for (int s = 0; s < sizes->Count(); ++s) {
        if (sizes->ItemText(s) == "28") sizes->SelectItem(s);
      }
    }));
    ASSERT_TRUE(app_.WaitFor(
        [&] { return master->Display().font_face == offered[i] && master->Display().font_size == 28; }));
    EXPECT_GE(InkHeightOfNewestRow(w.window(), *master), 24);
  }

  ASSERT_TRUE(run_settings([&](display_settings::SettingDialog& dialog) {
    ui::testing::Click(dialog.FindControl("defaultbtn"));
  }));
  ASSERT_TRUE(app_.WaitFor([&] { return master->Display().font_face == offered.front(); }));
  EXPECT_EQ(offered.front(), "宋体");
}

}  // namespace
}  // namespace mainframe_test

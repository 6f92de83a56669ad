// The settings window and its palette as real windows over a real store: what a save writes (and
// when it writes nothing), the palette's swatches and its closing, the defaults, and texts that
// must reach the store as they are.
#include "mainwindow/display_settings/setting_dialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <algorithm>

#include "mainwindow/display_settings/color_picker.h"
#include "mainwindow/display_settings/core/picker_layout.h"
#include "mainwindow/display_settings/core/setting_choices.h"
#include "messages/window_messages.h"
#include "palette_access.h"
#include "store/config_store.h"
#include "support/isolation.h"
#include "ui/container.h"
#include "ui/controls/combo.h"
#include "ui/fonts.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace display_settings {
namespace {

using display_test::Swatch;

// Stands in for the main window: records the codes of the 2024 messages posted to it.
class Receiver : public ui::Window {
 public:
  std::string ClassName() const override { return "Receiver"; }
  // Only the class and layout names are given; the receiver itself has nothing to show.
  std::string LayoutFile() const override { return "color.xml"; }
  void HandleMessage(ui::Message& m) override {
    // Codes of other messages are ignored.
    if (m.id == messages::kWindowMessage) codes.push_back(m.code);
  }
  std::vector<int64_t> codes;
};

// Posted() sends this code itself as an end mark. Tests rely on no real code being -1.
constexpr int64_t kMarker = -1;

std::vector<std::string> ItemsOf(const ui::Combo& combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo.Count(); ++i) items.push_back(combo.ItemText(i));
  return items;
}

class SettingDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store opens in the app's data folder and its callback ignores what it is given. It must
    // report Ready, so Setting_tbl exists for every test.
    ASSERT_EQ(store::OpenConfigStore(db_, app_.DataFolder(), [](auto&, auto&) {}).status,
              store::OpenStatus::Ready);
    // The receiver opens first, since each dialog is given its handle to post to.
    receiver_ = app_.Open<Receiver>();
    ASSERT_TRUE(receiver_);
  }
  void TearDown() override { db_.close(); }

  ui::testing::WindowDriver<SettingDialog> OpenDialog() {
    auto w = app_.Open<SettingDialog>(db_, receiver_->Handle());
    EXPECT_TRUE(w) << w->LastError();
    return w;
  }
  // sqlite3_total_changes counts rows inserted, updated or deleted on this connection since it
  // opened. A rise shows a write even when the stored values came out the same.
  int Changes() { return sqlite3_total_changes(db_.handle()); }
  SettingRow Stored() {
    std::optional<SettingRow> row = ReadSettingRow(db_);
    EXPECT_TRUE(row);
    return row.value_or(SettingRow{});
  }
  // Every code posted to the main window so far (waits until the posts before now arrived).
  std::vector<int64_t> Posted() {
    // The marker is posted after everything that came before. Once it arrives, it is cut from the
    // result and the record is cleared, so the next call sees only new codes.
    receiver_->Handle().Post(messages::kWindowMessage, kMarker);
    EXPECT_TRUE(
        app_.WaitFor([&] { return !receiver_->codes.empty() && receiver_->codes.back() == kMarker; }));
    std::vector<int64_t> codes(receiver_->codes.begin(), receiver_->codes.end() - 1);
    receiver_->codes.clear();
    return codes;
  }
  CppSQLite3DB db_;  // the test's own store, handed to the window
  ui::testing::App app_;
  ui::testing::WindowDriver<Receiver> receiver_{nullptr};
};

const std::vector<int64_t> kReload = {messages::kReloadDisplayPreferences};

TEST_F(SettingDialogTest, OnlyAChangedWindowWritesAndTellsTheMainWindow) {
  struct Case {
    const char* what;
    std::vector<const char*> clicks;
    bool writes;
  };
  const Case cases[] = {
      {"save untouched", {"savebtn"}, false},
      {"close untouched", {"closebtn"}, false},
      {"defaults then close", {"defaultbtn", "closebtn"}, false},
      {"defaults then save", {"defaultbtn", "savebtn"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows are set away from the defaults, so pressing defaults changes what the window shows,
    // and only a save may store that.
    db_.execDML("update Setting_tbl set backcolor=13289927, msgcolor=123, fontsize=32");
    const SettingRow before = Stored();
    const int changes = Changes();
    auto w = OpenDialog();
    for (const char* button : c.clicks) ASSERT_TRUE(w.Click(button));
    // The dialog counts as done once it is destroyed or hidden, whichever the button does.
    ASSERT_TRUE(
        app_.WaitFor([&] { return !w->IsCreated() || !ui::testing::WidgetOf(w.window())->isVisible(); }));
    EXPECT_EQ(w->Result(), 1);
    if (!c.writes) {
      EXPECT_EQ(Changes(), changes);
      EXPECT_EQ(Stored(), before);
      EXPECT_TRUE(Posted().empty());
      continue;
    }
    // Only the case that saved must post exactly one reload code.
    EXPECT_EQ(Posted(), kReload);
    const SettingRow after = Stored();
    EXPECT_EQ(after.colors[kBackColor], 0xFFFFFF);  // white, not the store's grey
    EXPECT_EQ(after.colors[kMessageColor], 0);
    EXPECT_EQ(after.colors[kDetailMessageColor], 0x0000FF);
    EXPECT_EQ(after.font_size, 20);  // item 3 of the list sizes, item 1 of the detail sizes
    EXPECT_EQ(after.detail_message_size, 20);
    EXPECT_EQ(after.detail_telephone_size, 20);
    // The layout's first font, whatever the machine has installed.
    EXPECT_EQ(after.font, "宋体");
    EXPECT_EQ(after.detail_message_font, "宋体");
    EXPECT_EQ(after.detail_telephone_font, "宋体");
  }
}

TEST_F(SettingDialogTest, APickedColourReachesTheButtonAndIsStoredWithoutAlpha) {
  auto w = OpenDialog();
  ui::Control* button = w.Find("msgcolorbtn");
  // The message colour button starts black, with the alpha byte set.
  EXPECT_EQ(button->BkColor(), 0xFF000000u);
  ASSERT_TRUE(w.Click("msgcolorbtn"));
  CColorPicker* picker = w->OpenPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->ClassName(), "ColorWindow");
  EXPECT_TRUE(ui::testing::WidgetOf(*picker)->windowFlags() & Qt::FramelessWindowHint);

  // 5 rows of 8 bordered 10-pixel swatches; the palette's bottom edge on the button's lower-left
  // corner, centred on it.
  ASSERT_TRUE(app_.WaitFor([&] { return Swatch(*picker, 4, 7) != nullptr; }));
  EXPECT_EQ(Swatch(*picker, 0, 0)->BkColor(), 0xFF000000u);
  EXPECT_EQ(Swatch(*picker, 4, 7)->BkColor(), 0xFFA020F0u);
  EXPECT_EQ(Swatch(*picker, 1, 3)->FixedWidth(), 10);
  EXPECT_EQ(Swatch(*picker, 1, 3)->Attribute("bordersize"), "1");
  const ui::Rect anchor = button->ScreenRect();
  const ui::Rect placed = picker->FrameRect();
  EXPECT_EQ(placed.bottom, anchor.bottom);
  // The palette's centre sits on the button's left edge, within one pixel for rounding.
  EXPECT_NEAR((placed.left + placed.right) / 2, anchor.left, 1);
  // Each row counts as 12 pixels: the 10-pixel swatch with a 1-pixel border on each side. That
  // gives 5 * 12 + 4 = 64.
  EXPECT_EQ(placed.Height(), 5 * 12 + 4);

  ASSERT_TRUE(ui::testing::Click(Swatch(*picker, 2, 0)));  // 0xFFFF0000
  ASSERT_TRUE(app_.WaitFor([&] { return w->OpenPicker() == nullptr; }));
  EXPECT_EQ(button->BkColor(), 0xFFFF0000u);

  const SettingRow before = Stored();
  ASSERT_TRUE(w.Click("savebtn"));
  EXPECT_EQ(Posted(), kReload);
  SettingRow expected = before;
  // The picked 0xFFFF0000 is stored as 16711680, which is 0xFF0000: the alpha byte is dropped.
  expected.colors[kMessageColor] = 16711680;
  EXPECT_EQ(Stored(), expected);
}

TEST_F(SettingDialogTest, APaletteClosedWithoutAChoiceStillLetsSaveWrite) {
  auto w = OpenDialog();
  const SettingRow before = Stored();
  ASSERT_TRUE(w.Click("kwcolorbtn"));
  ASSERT_NE(w->OpenPicker(), nullptr);
  ASSERT_TRUE(app_.WaitFor([&] { return ui::testing::WidgetOf(*w->OpenPicker())->isActiveWindow(); }));
  // Another window takes the focus: the palette closes and the colour stays.
  w->Activate();
  ASSERT_TRUE(app_.WaitFor([&] { return w->OpenPicker() == nullptr; }));
  // The button keeps the colour it had before the palette opened.
  EXPECT_EQ(w.Find("kwcolorbtn")->BkColor(), 0xFFFF0000u);

  const int changes = Changes();
  ASSERT_TRUE(w.Click("savebtn"));
  // Closing the palette without a choice still marks the window changed. The save therefore writes
  // the same row back and posts a reload.
  EXPECT_GT(Changes(), changes);
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Posted(), kReload);
}

TEST_F(SettingDialogTest, WithoutAStoredRowTheGreyDefaultsShowAndASaveAddsTheRow) {
  db_.execDML("delete from Setting_tbl");
  auto w = OpenDialog();
  // With no stored row the window shows grey, not the white that the defaults button sets.
  EXPECT_EQ(w.Find("backcolorbtn")->BkColor(), 0xFFCAC9C7u);
  EXPECT_EQ(w.Find("telcolorbtn")->BkColor(), 0xFF800000u);
  ASSERT_TRUE(w.Click("defaultbtn"));
  EXPECT_EQ(w.Find("backcolorbtn")->BkColor(), 0xFFFFFFFFu);
  ASSERT_TRUE(w.Click("savebtn"));
  // The save adds exactly one row to the empty table.
  EXPECT_EQ(db_.execScalar("select count(*) from Setting_tbl"), 1);
  EXPECT_EQ(Stored().colors[kBackColor], 0xFFFFFF);
  EXPECT_EQ(Posted(), kReload);
}

TEST_F(SettingDialogTest, StoredFontsAndSizesMissingFromTheOfferAreKeptAndQuotesStoredVerbatim) {
  const std::string odd_font = "O'Neil -- 体";
  const std::string hostile_font = "x'; drop table Setting_tbl; --";
  // Bound parameters carry the quotes and dashes into the store as plain text.
  db_.execDML("update Setting_tbl set font=?, fontsize=26, detailtelfont=?", {odd_font, hostile_font});
  auto w = OpenDialog();
  auto* fonts = w.Find<ui::Combo>("fontcmb");
  // The expected offer is built from the same three layout faces, the installed families and the
  // stored font. A stored font outside the offer must still appear and be selected.
  const std::vector<std::string> offered =
      FontChoices({"宋体", "微软雅黑", "黑体"}, ui::InstalledFontFamilies(), odd_font);
  ASSERT_EQ(fonts->Count(), static_cast<int>(offered.size()));
  for (size_t i = 0; i < offered.size(); ++i) EXPECT_EQ(fonts->ItemText(static_cast<int>(i)), offered[i]);
  EXPECT_EQ(fonts->Text(), odd_font);
  EXPECT_EQ(w.Find<ui::Combo>("fontsizecmb")->Text(), "26");
  EXPECT_EQ(w.Find<ui::Combo>("detailfonttelcmb")->Text(), hostile_font);
  // Showing the stored values is not a change.
  EXPECT_FALSE(w->Changed());

  // A size chosen by key in another combo is a change; the rest is written back as it was.
  auto* detail_size = w.Find<ui::Combo>("detailfontmsgsize");
  const int before = detail_size->CurSel();
  // Down moves the selection one item on.
  ASSERT_TRUE(w.Press("detailfontmsgsize", ui::KeyEvent::Key::kDown));
  ASSERT_EQ(detail_size->CurSel(), before + 1);
  EXPECT_TRUE(w->Changed());
  ASSERT_TRUE(w.Click("savebtn"));
  const SettingRow after = Stored();
  EXPECT_EQ(after.font, odd_font);
  EXPECT_EQ(after.font_size, 26);
  EXPECT_EQ(after.detail_telephone_font, hostile_font);
  // The detail size is stored as the number its combo shows.
  EXPECT_EQ(std::to_string(after.detail_message_size), detail_size->Text());
  EXPECT_EQ(Posted(), kReload);
}

// The package depends on a Chinese face with a Chinese name (文泉驿微米黑 or the Noto CJK faces):
// the combos offer it under that name, show every name whole, and each offered face has Chinese.
TEST_F(SettingDialogTest, FontCombosOfferChineseFacesByTheirChineseNamesShownWhole) {
  const std::vector<std::string> installed = ui::InstalledFontFamilies();
  // A byte of 0xE3 or above leads a UTF-8 sequence for U+3000 and up, where the CJK characters
  // lie. Plain Latin names contain none.
  const auto has_chinese = [](const std::string& name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0xE3; });
  };
  EXPECT_TRUE(std::any_of(installed.begin(), installed.end(), has_chinese))
      << ::testing::PrintToString(installed);
  auto w = OpenDialog();
  for (const char* name : {"fontcmb", "detailfontmsgcmb", "detailfonttelcmb"}) {
    SCOPED_TRACE(name);
    auto* fonts = w.Find<ui::Combo>(name);
    ASSERT_NE(fonts, nullptr);
    auto* box = dynamic_cast<QComboBox*>(ui::testing::WidgetOf(fonts));
    ASSERT_NE(box, nullptr);
    QStyleOptionComboBox option;
    option.initFrom(box);
    // The width of the combo's text area as the style lays it out, which each item must fit.
    const int room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    for (int i = 0; i < fonts->Count(); ++i) {
      const QString item = QString::fromStdString(fonts->ItemText(i));
      EXPECT_LE(box->fontMetrics().horizontalAdvance(item), room) << item.toStdString();
      const QFont face(item);
      // Each offered face must hold the glyph 国, not merely carry a Chinese name.
      EXPECT_TRUE(QFontMetrics(face).inFontUcs4(U'国')) << item.toStdString();
    }
    // Every installed family must be findable in each combo.
    for (const std::string& family : installed) EXPECT_GE(IndexOfFont(ItemsOf(*fonts), family), 0) << family;
  }
}

// Pictures of the window and its palette as the user sees them, under <build>/screenshots/: the
// colour buttons and the swatches are painted in their colours.
TEST_F(SettingDialogTest, ScreenshotsOfTheWindowAndItsPalette) {
  const std::filesystem::path shots = testsupport::ScreenshotFolder();
  auto w = OpenDialog();
  const auto centre_of = [](const ui::Window& window, const ui::Control& control) {
    QWidget* widget = ui::testing::WidgetOf(&control);
    return widget->mapTo(ui::testing::WidgetOf(window), widget->rect().center());
  };
  ASSERT_TRUE(ui::testing::SaveScreenshot(w.window(), shots / "setting_dialog.png"));
  const QImage window(QString::fromStdString((shots / "setting_dialog.png").string()));
  ASSERT_FALSE(window.isNull());
  for (const ColorField& field : ColorFields()) {
    SCOPED_TRACE(std::string(field.button));
    ui::Control* button = w.Find(field.button);
    ASSERT_NE(button, nullptr);
    // Alpha is masked off: the pixel at each colour button's centre must match its colour's low 24
    // bits.
    EXPECT_EQ(window.pixel(centre_of(w.window(), *button)) & 0xFFFFFFu, button->BkColor() & 0xFFFFFFu);
  }

  ASSERT_TRUE(w.Click("tailcolorbtn"));
  CColorPicker* picker = w->OpenPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(
      app_.WaitFor([&] { return Swatch(*picker, 4, 7) && Swatch(*picker, 4, 7)->Pos().Width() == 10; }));
  ASSERT_TRUE(ui::testing::SaveScreenshot(*picker, shots / "color_picker.png"));
  const QImage palette(QString::fromStdString((shots / "color_picker.png").string()));
  ASSERT_FALSE(palette.isNull());
  // The centre pixel of every swatch must match its PickerPalette entry.
  for (int row = 0; row < kPaletteRows; ++row) {
    for (int column = 0; column < kPaletteColumns; ++column) {
      ui::Control* swatch = Swatch(*picker, row, column);
      EXPECT_EQ(palette.pixel(centre_of(*picker, *swatch)) & 0xFFFFFFu,
                PickerPalette()[row][column] & 0xFFFFFFu)
          << row << "," << column;
    }
  }
}

}  // namespace
}  // namespace display_settings

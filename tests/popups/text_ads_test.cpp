// Text adverts in a window built from a layout, and the About window.
#include "mainwindow/popups/text_ads.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <fstream>

#include "deployment/settings.h"
#include "mainwindow/popups/about_dialog.h"
#include "popup_fixture.h"

namespace popups {
namespace {

using testing::PopupTest;

// Describes a layout with an advert container holding two adverts, then two rows that each put one
// advert beside a filler control.
constexpr const char* kLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,120">
  <Font id="0" name="微软雅黑" size="13" default="true"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <TextAdLayout name="adlayout" height="30" inset="6,2,0,2">
      <TextAdElement name="first" text="第一条广告"/>
      <TextAdElement name="second" text="第二条，更长的一条广告"/>
    </TextAdLayout>
    <HorizontalLayout height="30">
      <TextAdElement name="plain" text="没有链接的文字" textpadding="4,0,4,0"/>
      <Control/>
    </HorizontalLayout>
    <HorizontalLayout height="30">
      <TextAdElement name="linked" text="有链接的文字" bkcolor="#FFFFFFFF"/>
      <Control/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>
)";

// Builds from the layout file the fixture writes. Custom tags are created through
// CreateTextAdControl, and the name of each control that sends a click is recorded.
class TextAdWindow : public ui::Window {
 public:
  std::string ClassName() const override { return "TextAdWindow"; }
  std::string LayoutFile() const override { return "textad_test.xml"; }
  std::unique_ptr<ui::Control> CreateControl(const std::string& class_name) override {
    return CreateTextAdControl(class_name);
  }
  void Notify(const ui::Notification& n) override {
    if (n.type == "click" && n.sender) clicks.push_back(n.sender->Name());
  }
  std::vector<std::string> clicks;
};

class TextAdTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    // The layout is written in binary mode, so its UTF-8 bytes reach the file unchanged.
    std::ofstream(app_.DataFolder() / "skin" / "textad_test.xml", std::ios::binary) << kLayout;
  }
  // Hovering sends a native enter event at (2, 2) when entering, or a plain Leave event when
  // leaving.
  static void Hover(ui::Control* control, bool enter) {
    if (enter) {
      QEnterEvent event(QPointF(2, 2), QPointF(2, 2),
                        ui::testing::WidgetOf(control)->mapToGlobal(QPointF(2, 2)));
      QCoreApplication::sendEvent(ui::testing::WidgetOf(control), &event);
    } else {
      QEvent event(QEvent::Leave);
      QCoreApplication::sendEvent(ui::testing::WidgetOf(control), &event);
    }
  }
  // True when every pixel of the control's picture has the same colour.
  static bool Blank(ui::Control* control) {
    // Every pixel of the grabbed picture is compared with the top-left one.
    const QImage image = ui::testing::WidgetOf(control)->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != image.pixel(0, 0)) return false;
      }
    }
    return true;
  }
};

TEST(TextAdFactory, MakesTheTwoControlsByTheirLayoutNames) {
  auto layout = CreateTextAdControl("TextAdLayout");
  // The factory knows exactly two tag names, matched with case; lowercase, other classes and empty
  // all give nullptr.
  ASSERT_NE(dynamic_cast<CTextAdLayoutUI*>(layout.get()), nullptr);
  EXPECT_EQ(layout->ClassName(), "CTextAdLayoutUI");
  auto element = CreateTextAdControl("TextAdElement");
  auto* ad = dynamic_cast<CTextAdElementUI*>(element.get());
  ASSERT_NE(ad, nullptr);
  // The advert element reports the button class name, so it keeps button events. Its default font
  // size is 15, and it has no link.
  EXPECT_EQ(ad->ClassName(), "Button");  // keeps the button's class name and events
  EXPECT_EQ(ad->FontSize(), 15);
  EXPECT_EQ(ad->Link(), "");
  for (const char* other : {"Button", "textadelement", "MessageListUI", ""}) {
    EXPECT_EQ(CreateTextAdControl(other), nullptr) << other;
  }
}

TEST_F(TextAdTest, AnElementIsAsWideAsItsText) {
  auto w = app_.Open<TextAdWindow>();
  ASSERT_TRUE(w) << w->LastError();
  auto* plain = w.Find<CTextAdElementUI>("plain");
  ASSERT_NE(plain, nullptr);
  const ui::Size estimate = plain->EstimateSize({9999, 9999});
  // The lower bound is the 4 + 4 pixels of text padding plus seven glyphs at 12 pixels each.
  EXPECT_GT(estimate.width, 8 + 7 * 12);  // seven 15-pixel CJK glyphs and the paddings
  // The laid-out width equals the estimate, and SetText and SetFontSize below relayout the element
  // at once.
  EXPECT_EQ(plain->Pos().Width(), estimate.width);

  plain->SetText("没有链接的文字，现在长了一些");
  const int longer = plain->EstimateSize({9999, 9999}).width;
  EXPECT_GT(longer, estimate.width);
  EXPECT_EQ(plain->Pos().Width(), longer);

  plain->SetFontSize(24);
  EXPECT_GT(plain->Pos().Width(), longer);
  EXPECT_GT(plain->EstimateSize({9999, 9999}).height, estimate.height);

  plain->SetFixedHeight(40);
  // A fixed height takes the place of the estimated height.
  EXPECT_EQ(plain->EstimateSize({9999, 9999}).height, 40);
}

TEST_F(TextAdTest, TheLayoutShowsItsFirstAdvertAndKeepsTheOthersOutOfSight) {
  auto w = app_.Open<TextAdWindow>();
  ASSERT_TRUE(w) << w->LastError();
  auto* layout = w.Find<CTextAdLayoutUI>("adlayout");
  auto* first = w.Find<CTextAdElementUI>("first");
  auto* second = w.Find<CTextAdElementUI>("second");
  ASSERT_TRUE(layout && first && second);
  EXPECT_EQ(layout->CurrentIndex(), 0);
  const ui::Rect a = first->Pos();
  // The first advert sits at the 6, 2 inset, with height 30 − 2 − 2 = 26, so its bottom is 28.
  EXPECT_EQ(a, (ui::Rect{6, 2, 6 + first->EstimateSize({9999, 9999}).width, 28}));
  const ui::Rect b = second->Pos();
  EXPECT_EQ(b.left, 6);
  EXPECT_EQ(b.Width(), second->EstimateSize({9999, 9999}).width);
  // The second advert is stacked one row up, with top at 2 − 30 = −28, so none of it shows inside
  // the container.
  EXPECT_EQ(b.top, 2 - 30);
  EXPECT_LE(b.bottom, 0);  // above the container: nothing of it shows
}

TEST_F(TextAdTest, OnlyALinkedAdvertReactsToThePointerAndOpensItsLink) {
  auto w = app_.Open<TextAdWindow>();
  ASSERT_TRUE(w) << w->LastError();
  auto* plain = w.Find<CTextAdElementUI>("plain");
  auto* linked = w.Find<CTextAdElementUI>("linked");
  ASSERT_TRUE(plain && linked);
  linked->SetLink("http://www.freight.example.net/ad/1");

  const ui::Color plain_colour = plain->DrawnColor();
  const std::string plain_markup = plain->DrawnMarkup();
  // The drawn markup wraps the text in a font tag of the default size 15.
  EXPECT_EQ(plain_markup, "{f 微软雅黑 15}没有链接的文字{/f}");
  Hover(plain, true);
  EXPECT_EQ(plain->DrawnColor(), plain_colour);
  EXPECT_EQ(plain->DrawnMarkup(), plain_markup);
  EXPECT_NE(ui::testing::WidgetOf(plain)->cursor().shape(), Qt::PointingHandCursor);

  Hover(linked, true);
  // On hover, only the linked advert turns blue (alpha ignored), gains underline and link tags and
  // shows a pointing-hand cursor. Leaving restores the plain markup.
  EXPECT_EQ(linked->DrawnColor() & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(linked->DrawnMarkup(), "{f 微软雅黑 15}{u}{l}有链接的文字{/u}{/l}{/f}");
  EXPECT_EQ(ui::testing::WidgetOf(linked)->cursor().shape(), Qt::PointingHandCursor);
  Hover(linked, false);
  EXPECT_EQ(linked->DrawnMarkup(), "{f 微软雅黑 15}有链接的文字{/f}");

  ASSERT_TRUE(w.Click("plain"));
  ASSERT_TRUE(w.Click("linked"));
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://www.freight.example.net/ad/1"}));
  // Both clicks still reach Notify as button clicks, but only the linked advert opens its address.
  EXPECT_EQ(w->clicks, (std::vector<std::string>{"plain", "linked"}));  // the button's click still comes

  // Clearing the link removes the hand cursor, and a further click opens nothing.
  linked->SetLink("");
  EXPECT_NE(ui::testing::WidgetOf(linked)->cursor().shape(), Qt::PointingHandCursor);
  ASSERT_TRUE(w.Click("linked"));
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(TextAdTest, AnAdvertWithoutTextPaintsNothing) {
  auto w = app_.Open<TextAdWindow>();
  ASSERT_TRUE(w) << w->LastError();
  auto* linked = w.Find<CTextAdElementUI>("linked");
  ASSERT_NE(linked, nullptr);
  EXPECT_FALSE(Blank(linked));
  linked->SetText("");
  // With empty text, every pixel matches the background.
  EXPECT_TRUE(Blank(linked));
}

TEST_F(TextAdTest, TheAboutWindowShowsTheWebsiteVersionAndProvider) {
  deployment::Settings settings = deployment::Current();
  // The website link is installed before the About window is built, so the window reads it.
  settings.links["website"] = "http://www.freight.example.net/about";
  deployment::Install(settings);

  bool checked = false;
  // The callback stands in for the user at the modal window. Its return value of 1 becomes the
  // dialog's result.
  app_.dialogs().OnModal([&](ui::Window& window) {
    EXPECT_EQ(window.Title(), "关于我们");
    auto* website = window.Find<CTextAdElementUI>("website");
    EXPECT_NE(website, nullptr);
    if (website) {
      EXPECT_EQ(website->Text(), "http://www.freight.example.net/about");
      EXPECT_EQ(website->Link(), "http://www.freight.example.net/about");
      EXPECT_EQ(website->FontSize(), 14);
      EXPECT_EQ(website->TextColor(), 0xFF0E7FCFu);
      EXPECT_EQ(website->LayoutInfo().padding, (ui::Rect{10, 0, 0, 0}));
      // As wide as its text: the last letter is not cut off at the right edge.
      const QImage image = ui::testing::WidgetOf(website)->grab().toImage();
      int ink_right = -1;
      for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
          if (image.pixel(x, y) != image.pixel(0, 0)) ink_right = x;
        }
      }
      EXPECT_GT(ink_right, image.width() / 2);
      EXPECT_LT(ink_right, image.width() - 1);
      // Clicking opens the website through the recording opener, as checked after the dialog
      // returns.
      ui::testing::Click(website);
    }
    EXPECT_EQ(window.FindControl("txtVersion")->Text(), "{f 微软雅黑 14} 版本：1.0.3.5{/f}");
    // rfind with position 0 tests only whether the text starts with the given font tag.
    EXPECT_EQ(window.FindControl("txtCompanyChs")->Text().rfind("{f 微软雅黑 13}", 0), 0u);
    EXPECT_EQ(window.FindControl("txtCompanyEng")->Text().rfind("{f 微软雅黑 11}", 0), 0u);
    const auto file = ScreenshotFile("about_dialog.png");
    EXPECT_TRUE(ui::testing::SaveScreenshot(window, file));
    checked = true;
    return 1;
  });
  EXPECT_EQ(ShowAboutDialog(nullptr), 1);
  EXPECT_TRUE(checked);
  // The last dialog record names the window that was shown modally.
  EXPECT_EQ(app_.dialogs().Last().text, "AboutDialog");
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://www.freight.example.net/about"}));
}

// Return and the close button both give result 1, while Escape leaves the window visible.
TEST_F(TextAdTest, TheAboutWindowClosesOnReturnAndTheCloseButtonButNotEscape) {
  auto about = app_.Open<AboutDialog>();
  ASSERT_TRUE(about) << about->LastError();
  ui::testing::PressKey(about.Find("txtVersion"), ui::KeyEvent::Key::kEscape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ui::testing::WidgetOf(about.window()) && ui::testing::WidgetOf(about.window())->isVisible());
  ui::testing::PressKey(about.Find("txtVersion"), ui::KeyEvent::Key::kReturn);
  EXPECT_EQ(about->Result(), 1);
  EXPECT_TRUE(app_.WaitFor([&] { return !about->IsCreated(); }));

  auto again = app_.Open<AboutDialog>();
  ASSERT_TRUE(again);
  ASSERT_TRUE(again.Click("closebtn"));
  EXPECT_EQ(again->Result(), 1);
}

}  // namespace
}  // namespace popups

#include "mainwindow/keyword_windows/light_keyword_dialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "keywords/highlight_keywords.h"
#include "mainwindow/list_editing/list_items.h"
#include "messages/window_messages.h"
#include "store/config_store.h"
#include "ui/controls/list.h"
#include "ui/skin_folder.h"
#include "ui/testing/app.h"

namespace keyword_windows {
namespace {

using Words = std::vector<std::string>;

// Stands in for the main window: records the codes of message 2024 it receives.
class Receiver : public ui::Window {
 public:
  std::string ClassName() const override { return "Receiver"; }
  std::string LayoutFile() const override { return "receiver_test.xml"; }
  void HandleMessage(ui::Message& m) override {
    // Only messages with the kWindowMessage id are recorded, in the order they arrive.
    if (m.id == messages::kWindowMessage) codes.push_back(m.code);
  }
  std::vector<int64_t> codes;
};

class LightKeyWordDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store::OpenConfigStore(db_, app_.DataFolder(), [](auto&, auto&) {}).status,
              store::OpenStatus::Ready);
    // The layout file must exist before Receiver is opened in the next statement, because
    // Receiver's LayoutFile names it.
    std::ofstream(ui::CurrentSkinFolder() / "receiver_test.xml")
        << R"(<?xml version="1.0" encoding="utf-8"?><Window size="50,50"><Control/></Window>)";
    ASSERT_TRUE(receiver_ = app_.Open<Receiver>()) << receiver_->LastError();
    ASSERT_TRUE(keywords::SaveHighlightKeywords(db_, {"吨", "高栏"}));
  }
  void TearDown() override { db_.close(); }

  ui::testing::WindowDriver<LightKeyWordDialog> Open() {
    auto w = app_.Open<LightKeyWordDialog>(db_, receiver_->Handle());
    EXPECT_TRUE(w) << w->LastError();
    return w;
  }
  static Words Chosen(const ui::testing::WindowDriver<LightKeyWordDialog>& w) {
    return list_editing::ItemTexts(*w.Find<ui::List>("keywordlist"));
  }

  CppSQLite3DB db_;  // the test's own store, handed to the window
  ui::testing::App app_;
  // Starts empty and is filled in SetUp, before any test opens the dialog.
  ui::testing::WindowDriver<Receiver> receiver_{nullptr};
};

TEST_F(LightKeyWordDialogTest, SaveReplacesTheWordsInListOrderAndTellsTheMainWindow) {
  auto w = Open();
  EXPECT_EQ(Chosen(w), (Words{"吨", "高栏"}));
  EXPECT_FALSE(w.Find<ui::List>("provlist")->ItemCount() == 0);

  auto* chosen = w.Find<ui::List>("keywordlist");
  ASSERT_TRUE(ui::testing::DoubleClick(chosen->Item(0)));  // removes 吨
  // The removal is awaited with WaitFor rather than checked at once.
  ASSERT_TRUE(app_.WaitFor([&] { return Chosen(w) == Words{"高栏"}; }));
  ASSERT_TRUE(w.Click("search2btn"));
  // Both the full-width "，" and "," separate words, so this adds 冷链, it's and Cold, with the
  // apostrophe kept.
  ASSERT_TRUE(w.Type("keywordedit", "冷链，it's,Cold"));
  ASSERT_TRUE(w.Click("addmykeybtn"));
  // The leading comma gives an empty piece, which adds nothing, and COLD matches the existing Cold
  // without regard to case.
  ASSERT_TRUE(w.Type("keywordedit", ",COLD"));  // the same word in other case: not again
  ASSERT_TRUE(w.Click("addmykeybtn"));
  EXPECT_EQ(Chosen(w), (Words{"高栏", "冷链", "it's", "Cold"}));

  ASSERT_TRUE(w.Click("savebtn"));
  EXPECT_EQ(keywords::HighlightKeywords(db_), (Words{"高栏", "冷链", "it's", "Cold"}));
  EXPECT_TRUE(app_.WaitFor([&] { return !w->IsCreated(); }));
  // A save ends the dialog with result 1.
  EXPECT_EQ(w->Result(), 1);
  EXPECT_TRUE(app_.WaitFor(
      [&] { return receiver_->codes == std::vector<int64_t>{messages::kReloadHighlightKeywords}; }));
}

TEST_F(LightKeyWordDialogTest, SavingAnEmptyListEmptiesTheWordsAndClosingSavesNothing) {
  {
    auto w = Open();
    ASSERT_TRUE(w.Click("clearbtn"));
    // closebtn ends the dialog without saving, so the cleared list is discarded and Receiver gets
    // no message.
    ASSERT_TRUE(w.Click("closebtn"));
    EXPECT_TRUE(app_.WaitFor([&] { return !w->IsCreated(); }));
  }
  EXPECT_EQ(keywords::HighlightKeywords(db_), (Words{"吨", "高栏"}));
  EXPECT_TRUE(receiver_->codes.empty());

  auto w = Open();
  ASSERT_TRUE(w.Click("clearbtn"));
  // An empty list is saved as no words at all, and one reload message is still sent.
  ASSERT_TRUE(w.Click("savebtn"));
  EXPECT_TRUE(keywords::HighlightKeywords(db_).empty());
  EXPECT_TRUE(app_.WaitFor([&] { return receiver_->codes.size() == 1; }));
}

}  // namespace
}  // namespace keyword_windows

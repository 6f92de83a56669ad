// A notice whose text is written to take over the reader's list (colours, an image from the
// reader's disk, tags of another dialect, a giant advance), published by another client through
// freightd and shown in a watching main window: it reads exactly as typed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>

#include "main_frame_fixture.h"
#include "mainwindow/message_list/row_text.h"
#include "support/isolation.h"
#include "ui/markup.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"

namespace mainframe_test {
namespace {
namespace fs = std::filesystem;

bool HasColour(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) return true;
    }
  }
  return false;
}

TEST_F(MainFrameTest, HostileNoticeTextReadsAsTypedInAWatchingFeed) {
  // A bright picture outside the skin folder that the notice names by its absolute path and by a
  // path climbing out of the skin folder.
  const fs::path outside = testsupport::MakeTempDir("outside") / "probe.png";
  QImage probe(40, 40, QImage::Format_RGB32);
  probe.fill(QColor(255, 0, 255));
  ASSERT_TRUE(probe.save(QString::fromStdString(outside.string())));
  const std::string hostile = "{c #FFFFFF}白字{/c}{i " + outside.string() + "}{i ../../" +
                              outside.filename().string() + "}<b>粗</b>{x 2147483647}{x 2147483647}<{>尾";
  const std::string phone = "{f 宋体 300}13800001111";

  auto w = OpenWithTheFeedAnnounced();
  ASSERT_TRUE(w) << w->LastError();
  auto* master = List(w, "Master");
  ASSERT_NE(master, nullptr);
  const int32_t n = master->SlotCount();

  OtherClient publisher(ports_.tcp);
  ASSERT_EQ(publisher.Login("pub1", "publisher1"), 0);
  ASSERT_TRUE(publisher.client->LogisticInfoSend(1, "北京", "石家庄", hostile, phone));
  ASSERT_TRUE(app_.WaitFor([&] { return master->SlotCount() == n + 1 && master->RowAt(n); }));
  const feed::CMessageElementUI* row = master->RowAt(n);
  ASSERT_NE(row->Message.find(hostile), std::string::npos) << row->Message;
  ASSERT_EQ(master->RowAtDisplayRow(0), row);

  // Painted: the newest row is the first item, and its name is its text as typed.
  QWidget* list_widget = ui::testing::WidgetOf(master);
  ASSERT_NE(list_widget, nullptr);
  QApplication::processEvents();
  list_widget->repaint();
  ASSERT_GT(master->AccessibleItemCount(), 0);
  const std::string name = master->AccessibleItemAt(0).text;
  EXPECT_NE(name.find(row->Message), std::string::npos) << name;
  if (master->ShowPrefix()) {
    EXPECT_NE(name.find(row->FromCity), std::string::npos) << name;
  }
  if (master->ShowTelephone() && master->TelephoneMode() == 0) {
    EXPECT_NE(name.find("Tel:" + phone), std::string::npos) << name;
  }
  EXPECT_EQ(name, ui::MarkupToPlainText(message_list::ComposeRowText(*row, *master)));

  // The markup painted holds only the row's own tags: no image, no advance, the list's font size.
  for (const ui::MarkupOp& op : ui::ParseMarkup(message_list::ComposeRowText(*row, *master))) {
    EXPECT_NE(op.kind, ui::MarkupOp::Kind::kImage);
    EXPECT_NE(op.kind, ui::MarkupOp::Kind::kAdvance);
    if (op.kind == ui::MarkupOp::Kind::kPushFont) {
      EXPECT_EQ(op.font.pixel_size, master->FontSize());
    }
  }
  // Nothing of the picture outside the skin folder reaches the screen.
  EXPECT_FALSE(HasColour(list_widget->grab().toImage(), qRgb(255, 0, 255)));
}

}  // namespace
}  // namespace mainframe_test

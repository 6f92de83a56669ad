#pragma once
// A window holding one message list ("Master"), recording the list's notifications, and helpers
// to fill the list and paint it at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/message_list/message_list.h"
#include "ui/skin_folder.h"
#include "ui/testing/app.h"
#include "ui/testing/native.h"
#include "ui/window.h"

namespace message_list::test {

inline const char* kListLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="640,400">
  <Font id="0" name="宋体" size="12" default="true"/>
  <VerticalLayout>
    <MessageListUI name="Master" vscrollbar="true" bkcolor="#FFFFFFFF"/>
  </VerticalLayout>
</Window>)";

class ListWindow : public ui::Window {
 public:
  std::string ClassName() const override { return "ListWindow"; }
  std::string LayoutFile() const override { return "msglist_test.xml"; }
  std::unique_ptr<ui::Control> CreateControl(const std::string& class_name) override {
    return CreateMessageListControl(class_name);
  }
  void Notify(const ui::Notification& n) override {
    if (n.type == "windowinit") return;
    events.push_back(n.type + ":" + (n.sender ? n.sender->Name() : "") + ":" + std::to_string(n.wparam) +
                     ":" + std::to_string(n.lparam));
    if (n.type == "itemdblclick" || n.type == "itemactivate") {
      auto* list = dynamic_cast<CMessageListUI*>(n.sender);
      const CMessageElementUI* row = list ? list->ActivatedRow() : nullptr;
      activated_ids.push_back(row ? row->ID : -1);
    }
  }
  std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

  std::vector<std::string> events;
  std::vector<int32_t> activated_ids;
};

// One loaded notice: ID and text tell the rows apart.
inline std::unique_ptr<CMessageElementUI> Notice(int32_t id, int32_t line_num = 0) {
  auto row = std::make_unique<CMessageElementUI>();
  row->ID = id;
  row->LineNum = line_num;
  row->CityID = 311;
  row->FromCity = "石家庄";
  row->Message = "货" + std::to_string(id);
  row->Phone = "13800000000";
  row->SendTime = "08:31:05";
  return row;
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(ui::CurrentSkinFolder() / "msglist_test.xml") << kListLayout;
    window_ = std::make_unique<ui::testing::WindowDriver<ListWindow>>(app_.Open<ListWindow>());
    ASSERT_TRUE(*window_) << (*window_)->LastError();
    list_ = window_->Find<CMessageListUI>("Master");
    ASSERT_NE(list_, nullptr);
    // One-line rows whatever the width: no prefix, no telephone.
    list_->SetShowPrefix(false);
    list_->SetShowTelephone(false);
    PaintNow();
    (*window_)->TakeEvents();
  }

  // Paints the list now, as the toolkit does on an update.
  void PaintNow() {
    QApplication::processEvents();
    ListWidget()->repaint();
  }
  // N announced slots, every line loaded (display row i holds ID i).
  void FillLoaded(int32_t n) {
    list_->Reset(n);
    for (int32_t line = 0; line < n; ++line) list_->Place(Notice(line, line));
  }
  // Makes the list tall enough for `whole` rows and half of the next, so that a paint draws
  // whole + 1 rows and stops with the last one cut off.
  void ShowWholeRows(int whole) {
    int height = RowHeight() * whole + RowHeight() / 2 + 10;
    window().Resize(640, height);
    QApplication::processEvents();
    ASSERT_EQ(ListWidget()->height(), height);
  }
  int RowHeight() {
    if (row_height_ == 0) {
      list_->Reset(1);
      list_->Place(Notice(0, 0));
      PaintNow();
      row_height_ = list_->PaintedRows().at(0).rect.Height();
      list_->Reset(0);
    }
    return row_height_;
  }
  ListWindow& window() { return window_->window(); }
  // The list's widget, for raw input and its pictures.
  QWidget* ListWidget() const { return ui::testing::WidgetOf(list_); }
  std::vector<std::string> TakeEvents() { return window().TakeEvents(); }
  std::vector<int32_t> DisplayedIds() {
    std::vector<int32_t> ids;
    for (const auto& painted : list_->PaintedRows()) {
      const CMessageElementUI* row = list_->RowAt(painted.slot);
      ids.push_back(row ? row->ID : -1);
    }
    return ids;
  }

  ui::testing::App app_;
  std::unique_ptr<ui::testing::WindowDriver<ListWindow>> window_;
  CMessageListUI* list_ = nullptr;
  int row_height_ = 0;
};

}  // namespace message_list::test

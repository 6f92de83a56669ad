#pragma once
// PublishHistoryDialog: the notices published from this installation, once each. The user picks
// one to publish again (its type and text go back to the publish window page that opened this
// window), or deletes one or all of them.
#include <cstdint>
#include <string>

#include "mainwindow/publish/core/publish_store.h"
#include "ui/window.h"

namespace publishui {

inline constexpr char kPublishHistoryTitle[] = "发布历史管理";

// What the user picked: type 0 and an empty text when nothing.
struct HistoryPick {
  int32_t type = 0;
  std::string text;
};

class PublishHistoryDialog : public ui::Window {
 public:
  explicit PublishHistoryDialog(CppSQLite3DB& db) : store_(db) {}

  std::string ClassName() const override { return "PublishHistoryDialog"; }
  std::string LayoutFile() const override { return "sendhistory_dialog.xml"; }
  void Notify(const ui::Notification& n) override;

  const HistoryPick& Pick() const { return pick_; }

 private:
  void Fill();
  void OnClick(const std::string& name);

  publish::PublishStore store_;
  HistoryPick pick_;
};

// The list's text of a notice type: "货源" for 1, "车源" for 2, empty for anything else.
std::string NoticeTypeText(int32_t type);

}  // namespace publishui

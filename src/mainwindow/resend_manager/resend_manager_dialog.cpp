/*
 * Lists the client's re-publish tasks as they stood when the window opened, and removes the one
 * the user selects. Fill copies the tasks once, with each row tagged by its task key and holding
 * the type, the text, the interval in minutes and the sends remaining. RemoveSelected reads that
 * key back from the row's tag, asks the client to drop the task, then removes the row. Nothing
 * refreshes the list after that.
 */
#include "mainwindow/resend_manager/resend_manager_dialog.h"

#include <vector>

#include "mainwindow/publish_history/publish_history_dialog.h"
#include "mainwindow/publish_history/text_rows.h"
#include "service/zav_base_client.h"
#include "ui/container.h"
#include "ui/controls/list.h"

namespace publishui {
namespace {

constexpr int kTypeColumnWidth = 60;
constexpr int kNumberColumnWidth = 80;

}  // namespace

void ResendManagerDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    Fill();
  } else if (n.type == "click" && n.sender) {
    if (n.sender->Name() == "delbtn") RemoveSelected();
    if (n.sender->Name() == "closebtn") Close(0);
  } else if (n.type == "selectchanged" && n.sender) {
    auto* pages = Find<ui::TabLayout>("switch");
    if (pages && n.sender->Name() == "search1btn") pages->SelectItem(0);
    if (pages && n.sender->Name() == "search2btn") pages->SelectItem(1);
  }
}

void ResendManagerDialog::Fill() {
  auto* list = Find<ui::List>("msglist");
  if (!list) return;
  list->RemoveAll();
  std::vector<service::ResendTask> tasks;
  // A snapshot: tasks the client adds or finishes later do not show until the window is opened
  // again.
  client_.GetResendTasks(tasks);
  for (const service::ResendTask& t : tasks) {
    AddTextRow(*list, t.key,
               {{NoticeTypeText(t.type), kTypeColumnWidth},
                {t.text, 0},
                {std::to_string(t.interval_minutes), kNumberColumnWidth},
                {std::to_string(t.remaining), kNumberColumnWidth}});
  }
}

void ResendManagerDialog::RemoveSelected() {
  auto* list = Find<ui::List>("msglist");
  if (!list || list->CurSel() < 0) return;
  ui::Control* row = list->Item(list->CurSel());
  // The tag holds the task key that Fill stored, narrowed here to the 32-bit key the client takes.
  client_.RemoveResendTask(static_cast<int32_t>(row->Tag()));
  list->Remove(row);
}

}  // namespace publishui

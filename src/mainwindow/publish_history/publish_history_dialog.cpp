/*
 * Shows the stored publish history and acts on the user's clicks. Fill lists each entry from the
 * store, with the entry's id as the row's tag, a type column 60 wide and the content in the rest
 * of the row. "usebtn" copies the chosen entry into pick_ and closes with 1, so the caller reads
 * Pick() after the window closes. "delbtn" and "clearbtn" change the store and the list together.
 * The two search buttons switch the "switch" pages.
 */
#include "mainwindow/publish_history/publish_history_dialog.h"

#include "mainwindow/publish_history/text_rows.h"
#include "sotp/vocabulary.h"
#include "ui/container.h"
#include "ui/controls/list.h"

namespace publishui {
namespace {

constexpr int kTypeColumnWidth = 60;

}  // namespace

std::string NoticeTypeText(int32_t type) {
  if (type == sotp::kNoticeFreight) return "货源";
  if (type == sotp::kNoticeVehicle) return "车源";
  return {};
}

void PublishHistoryDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    Fill();
  } else if (n.type == "click" && n.sender) {
    OnClick(n.sender->Name());
  } else if (n.type == "selectchanged" && n.sender) {
    auto* pages = Find<ui::TabLayout>("switch");
    if (pages && n.sender->Name() == "search1btn") pages->SelectItem(0);
    if (pages && n.sender->Name() == "search2btn") pages->SelectItem(1);
  }
}

void PublishHistoryDialog::Fill() {
  auto* list = Find<ui::List>("msglist");
  if (!list) return;
  list->RemoveAll();
  for (const publish::HistoryEntry& e : store_.History()) {
    // The tag is the store id, which OnClick matches against the entries to find the row's entry
    // again.
    AddTextRow(*list, e.id, {{NoticeTypeText(e.type), kTypeColumnWidth}, {e.content, 0}});
  }
}

void PublishHistoryDialog::OnClick(const std::string& name) {
  auto* list = Find<ui::List>("msglist");
  ui::Control* selected = list && list->CurSel() >= 0 ? list->Item(list->CurSel()) : nullptr;
  if (name == "usebtn") {
    if (!selected) return;
    // The entry as stored, not the row's text: the row shows a name for the type.
    for (const publish::HistoryEntry& e : store_.History()) {
      // When no entry carries the tag, pick_ keeps its previous value; when several do, the last
      // one wins.
      if (e.id == selected->Tag()) pick_ = {e.type, e.content};
    }
    Close(1);
  } else if (name == "nousebtn") {
    // Clears the choice without closing the window.
    pick_ = {};
  } else if (name == "delbtn") {
    if (!selected) return;
    // The store row goes first, then the list row, so both drop the same entry.
    store_.DeleteHistory(selected->Tag());
    list->Remove(selected);
  } else if (name == "clearbtn") {
    store_.ClearHistory();
    if (list) list->RemoveAll();
  } else if (name == "closebtn") {
    Close(0);
  }
}

}  // namespace publishui

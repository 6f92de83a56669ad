/*
 * Shows the customised searches held in the store and edits them. Refill rebuilds the list from
 * the store after loading and after every add or delete. Each row's tag is the id of its search,
 * and delete and move work through that id. A failed store call is logged rather than raised.
 * After a failed delete the refill shows the store as it really is, and after a failed move the
 * rows are left untouched.
 */
#include "mainwindow/custom_search/search_mgr_dialog.h"

#include <memory>
#include <utility>

#include "search/search_core/custom_search_list.h"
#include "store/store_failure.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/controls/list.h"
#include "ui/dialogs.h"

namespace custom_search {
namespace {

constexpr int kPositionWidth = 36;

// The description label of a row (its second column).
ui::Control* DescriptionOf(ui::Control* row) {
  auto* container = dynamic_cast<ui::Container*>(row);
  // MakeRow adds the number first and the description second, so the description is item 1.
  return container && container->Count() > 1 ? container->ItemAt(1) : nullptr;
}

std::unique_ptr<ui::Control> MakeRow(int position, const search_core::CustomSearchRow& row) {
  auto element = std::make_unique<ui::ListContainerElement>();
  // The id is kept as the row's tag, and both delete and move read it back from there.
  element->SetTag(row.id);
  auto number = std::make_unique<ui::Label>();
  number->SetText(std::to_string(position));
  number->SetFixedWidth(kPositionWidth);
  number->SetAttribute("align", "center");
  auto description = std::make_unique<ui::Label>();
  description->SetText(search_core::CustomSearchDescription(row.request));
  description->SetAttribute("textpadding", "4,0,4,0");
  element->AddChild(std::move(number));
  element->AddChild(std::move(description));
  return element;
}

}  // namespace

SearchMgrDialog::SearchMgrDialog(CppSQLite3DB& db, RunEditor run_editor)
    : db_(db), run_editor_(std::move(run_editor)) {}

void SearchMgrDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    Refill();
    return;
  }
  if (!n.sender) return;
  if (n.type == "click") {
    OnClick(n.sender->Name());
  } else if (n.type == "selectchanged") {
    auto* option = dynamic_cast<ui::Option*>(n.sender);
    auto* pages = Find<ui::TabLayout>("switch");
    if (pages && option && option->IsSelected()) {
      if (n.sender->Name() == "search1btn") pages->SelectItem(0);
      if (n.sender->Name() == "search2btn") pages->SelectItem(1);
    }
  }
}

void SearchMgrDialog::Refill() {
  auto* list = Find<ui::List>("msglist");
  if (!list) return;
  // The selection is cleared before the rows are removed, so no selection points at a row that is
  // gone.
  list->SelectItem(-1, false);
  list->RemoveAll();
  try {
    // Positions count from 1 in newest-first order, so the newest search is shown as 1.
    int position = 1;
    for (const search_core::CustomSearchRow& row : search_core::ReadCustomSearchesNewestFirst(db_)) {
      list->AddItem(MakeRow(position++, row));
    }
  } catch (const CppSQLite3Exception& error) {
    // An unreadable table shows an empty list.
    store::LogStoreFailure("reading the saved searches", error);
  }
}

void SearchMgrDialog::OnClick(const std::string& sender) {
  auto* list = Find<ui::List>("msglist");
  if (sender == "addbtn") {
    if (std::optional<search_core::UserMessage> full =
            search_core::CustomSearchLimit(list ? list->ItemCount() : 0)) {
      ui::MessageBox(this, full->text, full->caption);
      return;
    }
    if (run_editor_) run_editor_(*this);
    // The list is refilled whatever the editor did, so a search it stored shows up with its
    // position.
    Refill();
  } else if (sender == "delbtn") {
    if (!list || list->CurSel() < 0) return;
    try {
      search_core::DeleteCustomSearch(db_, static_cast<int>(list->Item(list->CurSel())->Tag()));
    } catch (const CppSQLite3Exception& error) {
      // The list is filled again from the store, so the user sees the search still there.
      store::LogStoreFailure("deleting a saved search", error);
    }
    Refill();
  } else if (sender == "upbtn") {
    Move(-1);
  } else if (sender == "downbtn") {
    Move(+1);
  } else if (sender == "closebtn") {
    Close(0);
  }
}

void SearchMgrDialog::Move(int step) {
  auto* list = Find<ui::List>("msglist");
  if (!list || list->CurSel() < 0) return;
  const int from = list->CurSel();
  const int to = from + step;
  // Moving the first row up or the last row down does nothing. For example, with 3 rows and row 2
  // selected, downbtn gives to = 3, which is rejected.
  if (to < 0 || to >= list->ItemCount()) return;
  ui::Control* selected = list->Item(from);
  ui::Control* neighbour = list->Item(to);
  try {
    search_core::ExchangeCustomSearches(db_, static_cast<int>(selected->Tag()),
                                        static_cast<int>(neighbour->Tag()));
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("moving a saved search", error);  // the rows stay where they were
    return;
  }
  // Each row keeps its position and its id; the descriptions change places with the searches.
  ui::Control* a = DescriptionOf(selected);
  ui::Control* b = DescriptionOf(neighbour);
  if (a && b) {
    const std::string text = a->Text();
    a->SetText(b->Text());
    b->SetText(text);
  }
  // The selection follows the search to its new row.
  list->SelectItem(to);
}

}  // namespace custom_search

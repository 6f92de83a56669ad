/*
 * Drives the featured-keyword dialog: button clicks add, delete or move a keyword in the database
 * through the keywords functions, and each change rebuilds the list with Refill. rows_ follows the
 * list's order, so the selected index names the same entry in rows_ for a move, while deleting
 * goes by the id each row carries as its tag.
 */
#include "mainwindow/keyword_windows/keyword_dialog.h"

#include <memory>

#include "ui/controls/label.h"
#include "ui/controls/list.h"

namespace keyword_windows {
namespace {

// Width of the position column; the layout's header row uses the same.
constexpr int kPositionWidth = 48;

// Each row shows its 1-based position beside the keyword and carries the keyword's id as its tag.
std::unique_ptr<ui::Control> MakeRow(int position, const keywords::FeaturedKeyword& row) {
  auto item = std::make_unique<ui::ListContainerElement>();
  item->SetTag(row.id);
  auto number = std::make_unique<ui::Label>();
  number->SetText(std::to_string(position));
  number->SetFixedWidth(kPositionWidth);
  number->SetAttribute("align", "center");
  auto keyword = std::make_unique<ui::Label>();
  keyword->SetText(row.keyword);
  keyword->SetAttribute("textpadding", "6,0,4,0");
  item->Add(std::move(number));
  item->Add(std::move(keyword));
  return item;
}

}  // namespace

void KeywordDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    Refill();
    return;
  }
  if (n.type != "click" || !n.sender) return;
  const std::string& name = n.sender->Name();
  if (name == "addbtn") {
    OnAdd();
  } else if (name == "delbtn") {
    OnDelete();
  } else if (name == "upbtn") {
    OnMove(keywords::MoveDirection::kUp);
  } else if (name == "downbtn") {
    OnMove(keywords::MoveDirection::kDown);
  } else if (name == "closebtn") {
    Close(0);
  }
}

void KeywordDialog::Refill(int select) {
  auto* list = Find<ui::List>("msglist");
  if (!list) return;
  list->SelectItem(-1, false);
  list->RemoveAll();
  // rows_ is reloaded from the database so it matches the rows added next, one for one.
  rows_ = keywords::FeaturedKeywords(db_);
  for (size_t i = 0; i < rows_.size(); ++i) list->AddItem(MakeRow(static_cast<int>(i) + 1, rows_[i]));
  // `select` is the row highlighted after the rebuild; OnMove passes the keyword's new index so
  // the selection follows it.
  list->SelectItem(select, false);
}

void KeywordDialog::OnAdd() {
  ui::Control* edit = FindControl("keywordedit");
  // An empty edit adds nothing, and the edit keeps its text after adding.
  if (!edit || edit->Text().empty()) return;
  keywords::AddFeaturedKeyword(db_, edit->Text());
  Refill();
}

void KeywordDialog::OnDelete() {
  auto* list = Find<ui::List>("msglist");
  if (!list || list->CurSel() < 0) return;
  // Deleting goes by the id in the row's tag, not by the list index.
  keywords::DeleteFeaturedKeyword(db_, static_cast<int>(list->Item(list->CurSel())->Tag()));
  Refill();
}

void KeywordDialog::OnMove(keywords::MoveDirection direction) {
  auto* list = Find<ui::List>("msglist");
  if (!list || list->CurSel() < 0) return;
  const std::optional<size_t> moved_to =
      keywords::MoveFeaturedKeyword(db_, rows_, static_cast<size_t>(list->CurSel()), direction);
  // With no index returned, the list is left untouched.
  if (moved_to) Refill(static_cast<int>(*moved_to));
}

}  // namespace keyword_windows

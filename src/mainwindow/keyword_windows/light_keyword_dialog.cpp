/*
 * Runs the highlight keyword window. At "windowinit" the shared keyword editor gets the provinces
 * and the stored highlight words. Every later notification goes to the editor before the window's
 * own buttons. Saving writes the editor's entries back, posts a reload to the main window and
 * closes with result 1; the two search options switch the "switch" tab layout between its pages.
 */
#include "mainwindow/keyword_windows/light_keyword_dialog.h"

#include "keywords/highlight_keywords.h"
#include "messages/window_messages.h"
#include "places/city_list.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/dialogs.h"

namespace keyword_windows {

LightKeyWordDialog::LightKeyWordDialog(CppSQLite3DB& db, ui::WindowHandle main_window)
    : db_(db), main_window_(std::move(main_window)), editor_(*this, db) {}

void LightKeyWordDialog::OnInit() {
  editor_.Init(places::CCityList().AllProvinces());
  // Each stored word goes through the editor's Add, so a word equal to an earlier one apart from
  // ASCII case shows only once.
  editor_.AddAll(keywords::HighlightKeywords(db_));
}

void LightKeyWordDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    OnInit();
    return;
  }
  if (editor_.Handle(n)) return;
  const std::string name = n.sender ? n.sender->Name() : std::string();
  if (n.type == "click" && name == "savebtn") {
    OnSave();
  } else if (n.type == "click" && name == "closebtn") {
    Close(0);
  } else if (n.type == "selectchanged" && (name == "search1btn" || name == "search2btn")) {
    // The option that lost the selection reports too; only the chosen one turns the page.
    auto* option = dynamic_cast<ui::Option*>(n.sender);
    auto* pages = Find<ui::TabLayout>("switch");
    if (option && option->IsSelected() && pages) pages->SelectItem(name == "search1btn" ? 0 : 1);
  }
}

void LightKeyWordDialog::OnSave() {
  if (!keywords::SaveHighlightKeywords(db_, editor_.Entries())) {
    ui::MessageBox(this, "保存高亮关键字失败。", "提示");
    return;
  }
  // Reached only after a successful save; when the save fails, the window stays open with its
  // edits.
  main_window_.Post(messages::kWindowMessage, messages::kReloadHighlightKeywords);
  Close(1);
}

}  // namespace keyword_windows

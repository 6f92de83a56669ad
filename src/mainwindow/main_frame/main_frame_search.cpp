// The main window's searches: the quick-search bar and its drop-down, the searches of the menus,
// the start-up restore and the summary line of the search panel. The rules live in search_core;
// this file sends what they decide and shows what they compose.
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/message_list/message_list.h"
#include "search/search_core/history_menu.h"
#include "search/search_core/keyword_history.h"
#include "search/search_core/search_panel_setting.h"
#include "search/search_core/search_summary.h"
#include "service/zav_base_client.h"
#include "text/markup_escape.h"
#include "ui/controls/combo.h"
#include "ui/controls/label.h"
#include "ui/dialogs.h"

namespace main_frame {

search_core::SearchScope MainFrame::Scope() const {
  return search_core::SearchScope::Of(client_.Profile());
}

void MainFrame::RunQuickSearch() {
  ui::Control* bar = FindControl("stsearchedt");
  const service::ServiceOperations& ops = client_.Operations();
  RunOutcome(quick_search_.Run(db_, bar ? bar->Text() : std::string(), ops.LastSearchCities(),
                               ops.WatchedCity(), Scope()));
}

void MainFrame::RunOutcome(const search_core::SearchOutcome& outcome) {
  if (outcome.message) ui::MessageBox(this, outcome.message->text, outcome.message->caption);
  if (!outcome.request) return;
  const search_core::SearchRequest& r = *outcome.request;
  client_.SearchMsg(r.cities, r.key_word1, r.key_word2, r.msg_type);
  ShowSearchSummary("");
}

void MainFrame::ShowSearchPanel(const std::string& title) {
  ShowSearchSummary(title);
}

void MainFrame::ShowSearchSummary(const std::string& title) {
  if (ui::Control* panel = FindControl("searchpanle")) panel->SetVisible(true);
  auto* notify = Find<ui::Label>("txtsearchnotify");
  if (!title.empty()) {
    // A panel opened with its own title ("我的发布") shows that instead of a search summary.
    if (notify) notify->SetText(title);
    return;
  }
  const service::ServiceOperations& ops = client_.Operations();
  const search_core::SearchRequest last{ops.LastSearchCities(), ops.LastSearchKeyWord1(),
                                        ops.LastSearchKeyWord2(), ops.LastSearchType()};
  const search_core::ShownSummary shown =
      search_core::ShowSearchSummary(db_, last, client_.Profile().default_city);
  if (notify) {
    // Shortened at a word boundary to what the label draws unclipped, measured as it draws its
    // markup (the keywords are the user's: escaped); the whole line stays in its tooltip.
    const std::string& line = shown.summary.notify_text;
    const bool laid_out = notify->Pos().Width() > 0;
    notify->SetText(text::EscapeMarkup(
        !laid_out ? line : search_core::FitSummary(line, [&](const std::string& candidate) {
          return notify->TextFits(text::EscapeMarkup(candidate));
        })));
    notify->SetToolTip(line);
  }
  if (ui::Control* bar = FindControl("stsearchedt")) bar->SetText(shown.summary.bar_text);
  if (auto* results = Find<message_list::CMessageListUI>("Search")) {
    results->SetKeywords(shown.summary.highlight_keywords);
  }
  if (auto* combo = Find<ui::Combo>("keywordcmb")) {
    combo->RemoveAll();
    for (const std::string& item : shown.drop_down_items) combo->AddItem(item);
  }
}

void MainFrame::OnKeywordComboSelect(int index) {
  auto* combo = Find<ui::Combo>("keywordcmb");
  if (!combo || index < 0 || index >= combo->Count()) return;
  std::optional<std::string> text = search_core::QuickSearchDropDownSelect(db_, combo->ItemText(index));
  if (text) {
    if (ui::Control* bar = FindControl("stsearchedt")) bar->SetText(*text);
    return;
  }
  // The history was cleared: only the clearing item stays.
  combo->RemoveAll();
  combo->AddItem(search_core::kClearHistoryItem);
}

void MainFrame::RestoreLastSearch() {
  std::optional<search_core::SearchRequest> request = search_core::StartupRestoreRequest(db_);
  if (!request) return;
  client_.SearchMsg(request->cities, request->key_word1, request->key_word2, request->msg_type);
  ShowSearchSummary("");
}

}  // namespace main_frame

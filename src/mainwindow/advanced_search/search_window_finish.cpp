/*
 * Acts on a search outcome. It shows the outcome's message when there is one, then, only when the
 * outcome also carries a request, sends the search, posts kShowSearchSummary to the main window
 * and closes the window with 1.
 */
#include "mainwindow/advanced_search/search_window_finish.h"

#include "messages/window_messages.h"
#include "service/zav_base_client.h"
#include "ui/dialogs.h"

namespace advanced_search {

bool FinishSearch(ui::Window& window, service::ZavBaseClient& client, const ui::WindowHandle& main_window,
                  const search_core::SearchOutcome& outcome) {
  if (outcome.message) ui::MessageBox(&window, outcome.message->text, outcome.message->caption);
  // Without a request the window stays open, and the false result tells the caller that nothing
  // was sent.
  if (!outcome.request) return false;
  const search_core::SearchRequest& r = *outcome.request;
  client.SearchMsg(r.cities, r.key_word1, r.key_word2, r.msg_type);
  main_window.Post(messages::kWindowMessage, messages::kShowSearchSummary, 0);
  window.Close(1);
  return true;
}

}  // namespace advanced_search

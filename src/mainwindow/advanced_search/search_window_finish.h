#pragma once
// What a search window does with the outcome of one of its searches: shows the message, or sends
// the request, asks the main window to show the summary (2024 / 100) and closes. Shared by the
// advanced search window and the customised search editor.
#include "search/search_core/search_request.h"
#include "ui/window.h"
#include "ui/window_handle.h"

namespace service {
class ZavBaseClient;
}

namespace advanced_search {

// True when the request was sent and the window closed.
bool FinishSearch(ui::Window& window, service::ZavBaseClient& client, const ui::WindowHandle& main_window,
                  const search_core::SearchOutcome& outcome);

}  // namespace advanced_search

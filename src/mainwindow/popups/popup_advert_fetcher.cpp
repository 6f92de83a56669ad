/*
 * Makes one HTTP request on a thread started by the constructor and posts the document to the main
 * window on success. Done and Status report the outcome through atomics, and the destructor joins
 * the thread.
 */
#include "mainwindow/popups/popup_advert_fetcher.h"

#include "messages/window_messages.h"
#include "service/http_get_text.h"
#include "service/web_endpoints.h"

namespace popups {

PopupAdvertFetcher::PopupAdvertFetcher(ui::WindowHandle main_window, std::string account,
                                       const platform::Clock& clock)
    : thread_([this, main_window = std::move(main_window), account = std::move(account), &clock]() mutable {
        Run(std::move(main_window), std::move(account), clock);
      }) {}

PopupAdvertFetcher::~PopupAdvertFetcher() {
  if (thread_.joinable()) thread_.join();
}

void PopupAdvertFetcher::Run(ui::WindowHandle main_window, std::string account,
                             const platform::Clock& clock) {
  std::string document;
  const int status = service::HttpGetText(service::PopupAdvertUrl(account, clock), document);
  // The status is stored before done_, so a caller that sees Done() true also reads the final
  // status.
  status_.store(status);
  // The document travels with the message, so the main window owns it once it is posted.
  if (status == service::kHttpOk) {
    // Only kHttpOk posts; any other status leaves the main window without a message.
    main_window.Post(messages::kWindowMessage, messages::kShowPopupAdverts, 0,
                     ui::MakePayload(std::move(document)));
  }
  done_.store(true);
}

}  // namespace popups

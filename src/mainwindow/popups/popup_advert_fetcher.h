#pragma once
// The popup-advert fetch: one worker thread that asks the provider's web host for the popup
// adverts of the logged-in account ("/loginpopupad.aspx?uid=…&s=…") and hands the answer to the
// main window by posting 2024 / 1013 with the document as the message's payload
// (ui::ValuePayload<std::string>). A failed request posts nothing. The main window starts it
// once per run, after the first login.
#include <atomic>
#include <string>
#include <thread>

#include "messages/window_messages.h"
#include "platform/clock.h"
#include "ui/window_handle.h"

namespace popups {

class PopupAdvertFetcher {
 public:
  // Starts the request for the account (UTF-8; URL-encoded here) at once.
  PopupAdvertFetcher(ui::WindowHandle main_window, std::string account,
                     const platform::Clock& clock = platform::DefaultClock());
  // Waits for the request to end (it is bounded by the HTTP time limits).
  ~PopupAdvertFetcher();
  PopupAdvertFetcher(const PopupAdvertFetcher&) = delete;
  PopupAdvertFetcher& operator=(const PopupAdvertFetcher&) = delete;

  // True once the thread has finished its one request.
  bool Done() const { return done_.load(); }
  // The status of the request (service::HttpGetStatus), -1 until done.
  int Status() const { return status_.load(); }

 private:
  void Run(ui::WindowHandle main_window, std::string account, const platform::Clock& clock);

  std::atomic<bool> done_{false};
  std::atomic<int> status_{-1};
  std::thread thread_;
};

}  // namespace popups

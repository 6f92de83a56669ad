// The main window's response handler. It runs on the service client's dispatch thread: it reads
// the protocol message, makes records and counts, and posts message 2024 with a code to the
// window; the login session's events are posted the same way, each with its own payload.
// Controls are changed only when the post arrives.
#include <memory>
#include <variant>

#include "mainwindow/main_frame/main_frame.h"
#include "messages/window_messages.h"
#include "mainwindow/popups/popup_advert_fetcher.h"
#include "service/zav_base_client.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"

namespace mainframe {

bool MainFrame::Post(int64_t code, int64_t arg, std::unique_ptr<ui::Payload> payload) {
  ui::WindowHandle self;
  {
    std::lock_guard lock(mutex_);
    self = self_;
  }
  return self.Post(messages::kWindowMessage, code, arg, std::move(payload));
}

void MainFrame::PostRecord(int64_t code, std::unique_ptr<feed::CMessageElementUI> record) {
  if (!record) return;
  Post(code, 0, ui::MakePayload(std::move(record)));
}

void MainFrame::ResponseArrived(const sotp::CPPSotp2& message) {
  // Login replies, the open reply, kicks, offline orders and service notices reach the window as
  // events of the login session (OnSessionEvent).
  const bool own_notices = client_.Operations().MyMessagesMode();
  switch (message.SignOf()) {
    case sotp::kSignNotice:
      PostRecord(messages::kPlaceCityNotice, feed::BuildRecord(message, own_notices));
      break;
    case sotp::kSignCityChange:
      Post(messages::kResetCityFeed, city_count_.SetFromCountReply(message.ReadInt("MsgCount")));
      break;
    case sotp::kSignSearch:
    case sotp::kSignMyNotices:
      Post(messages::kResetSearchFeed, search_count_.SetFromCountReply(message.ReadInt("MsgCount")));
      break;
    case sotp::kSignLiveCityNotice:
      PostRecord(messages::kAppendCityNotice, feed::BuildRecord(message, own_notices));
      break;
    case sotp::kSignSearchNotice:
      PostRecord(messages::kPlaceSearchNotice, feed::BuildRecord(message, own_notices));
      break;
    case sotp::kSignLiveSearchNotice:
      // No record while the search list shows the user's own notices.
      PostRecord(messages::kAppendSearchNotice, feed::BuildRecord(message, own_notices));
      break;
    default:
      break;
  }
}

void MainFrame::OnSessionEvent(const service::SessionEvent& event) {
  if (std::holds_alternative<service::LoggedIn>(event)) {
    automatic_login_ = 0;
    client_.CityChange(client_.Profile().default_city, 0);
    StartPopupAdvertsOnce();
    Post(messages::kLoginResult, sotp::kResultOk);
  } else if (const auto* refused = std::get_if<service::LoginRefused>(&event)) {
    automatic_login_ = 0;  // the session has stopped the client: no further pushes
    Post(messages::kLoginResult, refused->code,
         ui::MakePayload(std::make_unique<service::LoginRefused>(*refused)));
  } else if (std::holds_alternative<service::LoggedInElsewhere>(event)) {
    Post(messages::kLoggedInElsewhere);
  } else if (const auto* order = std::get_if<service::OfflineOrder>(&event)) {
    Post(messages::kOfflineOrder, 0, ui::MakePayload(std::make_unique<service::OfflineOrder>(*order)));
  } else if (const auto* notice = std::get_if<service::ServiceNotice>(&event)) {
    Post(messages::kServiceNotice, 0, ui::MakePayload(std::make_unique<service::ServiceNotice>(*notice)));
  }
}

void MainFrame::CallTimedOut(int32_t /*call_id*/, int32_t sign, bool /*resent*/) {
  if (sign != sotp::kSignPublish) return;
  ui::WindowHandle self;
  {
    std::lock_guard lock(mutex_);
    self = self_;
  }
  self.Post(messages::kPublishFailedMessage);
}

void MainFrame::StartPopupAdvertsOnce() {
  if (advert_started_.exchange(true)) return;
  ui::WindowHandle self;
  {
    std::lock_guard lock(mutex_);
    self = self_;
  }
  const std::string account = client_.Account();
  if (hooks_.start_popup_adverts) {
    hooks_.start_popup_adverts(self, account);
    return;
  }
  auto fetcher = std::make_unique<popups::PopupAdvertFetcher>(self, account);
  std::lock_guard lock(mutex_);
  advert_fetcher_ = std::move(fetcher);
}

void MainFrame::ForcedUpdate() {
  Post(messages::kForcedUpdate);
}

}  // namespace mainframe

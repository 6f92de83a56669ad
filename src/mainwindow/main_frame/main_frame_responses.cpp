// The main window's response handler. It runs on the service client's dispatch thread: it reads
// the protocol message, makes records and counts, keeps the texts the user will be shown, and
// posts message 2024 with a code to the window. Controls are changed only when the post arrives.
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
  if (message.CarriesResult() && message.IsOpenItem()) {
    // The reply to opening a session: log in again when the saved account logs in automatically.
    // (The service client hands such replies over only when it does not log in by itself.)
    if (automatic_login_.load() == 1) {
      std::string user, password;
      {
        std::lock_guard lock(mutex_);
        user = saved_user_;
        password = saved_password_;
      }
      client_.AccRegister(user, password);
    }
    return;
  }

  const bool own_notices = client_.Operations().MyMessagesMode();
  switch (message.SignOf()) {
    case sotp::kSignLogin:
      OnLoginReply(message);
      break;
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
    case sotp::kSignKicked:
      Post(messages::kLoggedInElsewhere);
      break;
    case sotp::kSignOfflineOrder: {
      {
        std::lock_guard lock(mutex_);
        offline_reason_ = message.ReadText("Reason");
      }
      Post(messages::kOfflineOrder);
      break;
    }
    case sotp::kSignServiceNotice: {
      {
        std::lock_guard lock(mutex_);
        notice_title_ = message.ReadText("Title");
        notice_content_ = message.ReadText("Content");
      }
      Post(messages::kServiceNotice);
      break;
    }
    default:
      break;
  }
}

void MainFrame::OnLoginReply(const sotp::CPPSotp2& message) {
  const int result = message.ResultCode();
  if (result == -1) {
    std::lock_guard lock(mutex_);
    login_error_ = message.ReadText("Message");
  }
  automatic_login_ = 0;
  if (result != 0) {
    // No further pushes until a new login.
    client_.Halt();
    Post(messages::kLoginResult, result);
    return;
  }
  client_.CityChange(client_.Profile().default_city, 0);
  StartPopupAdvertsOnce();
  Post(messages::kLoginResult, 0);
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

// The main window's response handler. It runs on the service client's dispatch thread: the feed
// router turns feed messages into records and counts, the handler keeps the texts the user will be
// shown, and posts message 2024 with a code to the window. Controls are changed only when the post
// arrives.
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

  if (std::optional<feed::FeedPost> post =
          feed_router_.Route(message, client_.Operations().MyMessagesMode())) {
    Post(post->code, post->arg, post->record ? ui::MakePayload(std::move(post->record)) : nullptr);
    return;
  }
  switch (message.SignOf()) {
    case sotp::kSignLogin:
      OnLoginReply(message);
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

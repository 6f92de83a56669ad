// The main window's response handler. It runs on the service client's dispatch thread: the feed
// router turns feed messages into records and counts, and the handler posts message 2024 with a
// code to the window; the login session's events are posted the same way, each with its own
// payload. Controls are changed only when the post arrives.
#include <memory>
#include <variant>

#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/popups/popup_advert_fetcher.h"
#include "messages/window_messages.h"
#include "service/zav_base_client.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"

namespace main_frame {

bool MainFrame::Post(int64_t code, int64_t arg, std::unique_ptr<ui::Payload> payload) {
  ui::Message message;
  message.id = messages::kWindowMessage;
  message.code = code;
  message.arg = arg;
  message.payload = std::move(payload);
  ui::WindowHandle self;
  {
    std::lock_guard lock(mutex_);
    if (!self_.IsAlive() || !waiting_posts_.Push(std::move(message))) return false;
    if (take_posts_asked_) return true;
    take_posts_asked_ = true;
    self = self_;
  }
  return self.Post(messages::kWindowMessage, messages::kTakeWaitingPosts);
}

std::size_t MainFrame::WaitingPosts() const {
  std::lock_guard lock(mutex_);
  return waiting_posts_.Size();
}

void MainFrame::TakeWaitingPosts() {
  for (int handled = 0; handled < feed::kPostsPerWindowTurn; ++handled) {
    std::optional<feed::BoundedPostQueue<ui::Message>::Waiting> waiting;
    {
      std::lock_guard lock(mutex_);
      waiting = waiting_posts_.Take();
      if (!waiting) {
        take_posts_asked_ = false;
        return;
      }
    }
    // One at a time: a message box opened by one post lets the next ones in, in order.
    if (waiting->gone_before > 0) {
      if (std::optional<feed::FeedUpdate> update = feed::UpdateOfCode(waiting->post.code))
        OnGoneNotices(update->feed, waiting->gone_before);
    }
    OnCode(waiting->post.code, waiting->post);
  }
  // More wait: input and painting come first, then the next turn.
  ui::WindowHandle self;
  {
    std::lock_guard lock(mutex_);
    self = self_;
  }
  self.Post(messages::kWindowMessage, messages::kTakeWaitingPosts);
}

void MainFrame::ResponseArrived(const sotp::CPPSotp2& message) {
  // Login replies, the open reply, kicks, offline orders and service notices reach the window as
  // events of the login session (OnSessionEvent).
  const int32_t sign = message.SignOf();
  if ((sign == sotp::kSignSearch || sign == sotp::kSignSuperSearch) && message.IsCallItem() &&
      message.CarriesResult() && message.ResultCode() != sotp::kResultOk) {
    // A refused search (too large, beyond the account's scope, too soon) is told to the user; the
    // results of the previous search stay.
    Post(messages::kSearchRefused, message.ResultCode(),
         ui::MakePayload(message.ReadText(sotp::wire::kMessage)));
    return;
  }
  if (std::optional<feed::FeedPost> post =
          feed_router_.Route(message, client_.Operations().MyMessagesMode())) {
    Post(post->code, post->arg, post->record ? ui::MakePayload(std::move(post->record)) : nullptr);
  }
}

void MainFrame::OnSessionEvent(const service::SessionEvent& event) {
  if (std::holds_alternative<service::LoggedIn>(event)) {
    automatic_login_ = 0;
    // After a lost connection the city the user last chose, sent or not, is watched again: the
    // city tree and the feed agree. A login after "注销" starts from its profile's city.
    client_.WatchAfterLogin(client_.Profile().default_city);
    StartPopupAdvertsOnce();
    Post(messages::kLoginResult, sotp::kResultOk);
  } else if (const auto* refused = std::get_if<service::LoginRefused>(&event)) {
    automatic_login_ = 0;  // the session has stopped the client: no further pushes
    Post(messages::kLoginResult, refused->code,
         ui::MakePayload(std::make_unique<service::LoginRefused>(*refused)));
  } else if (std::holds_alternative<service::ConnectionLost>(event)) {
    Post(messages::kConnectionLost);  // cleared by the re-login's result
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

void MainFrame::PackageUpdateFound() {
  Post(messages::kPackageUpdate);
}

void MainFrame::UpdateRefused(const std::string& text) {
  Post(messages::kUpdateRefused, 0, ui::MakePayload(text));
}

}  // namespace main_frame

// The main window's posted messages, handled on the user-interface thread: the feed updates (see
// main_frame_feed.cpp), login results, offline orders, notices, display preferences and forced
// updates.
#include <cstdio>
#include <memory>

#include "login/login_dialog.h"
#include "mainwindow/main_frame/display_preferences.h"
#include "mainwindow/main_frame/hosted_controls.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/message_list/message_list.h"
#include "mainwindow/popups/popup_adverts.h"
#include "mainwindow/popups/popup_dialog.h"
#include "messages/window_messages.h"
#include "platform/folders.h"
#include "service/zav_base_client.h"
#include "sotp/vocabulary.h"
#include "ui/dialogs.h"

namespace main_frame {
namespace {

constexpr char kPublishFailedText[] = "因网络错误，信息发布失败，请尝试重新发布。";
constexpr char kLoggedInElsewhereText[] = "您的帐号已在别处登录，您被迫下线！";
constexpr char kOfflineCaption[] = "下线通知";
constexpr char kSearchRefusedText[] = "搜索未能完成，请稍后再试。";  // a refusal without its own text
// Shown in place of the account while the client reconnects; wider than the account label.
constexpr int kReconnectingWidth = 180;

// A missing control is skipped. A width of zero or less leaves the label's width as it is.
void SetLabel(ui::Window& window, const char* name, const std::string& text, int width) {
  if (ui::Control* label = window.FindControl(name)) {
    label->SetText(text);
    if (width > 0) label->SetFixedWidth(width);
  }
}

}  // namespace

// Message 2025 is a publish call that timed out. Message 2024 carries a code, which goes to
// OnCode, the same routine that TakeWaitingPosts uses for queued posts.
void MainFrame::HandleMessage(ui::Message& message) {
  if (message.id == messages::kPublishFailedMessage) {
    ui::MessageBox(this, kPublishFailedText, "提示");
  } else if (message.id == messages::kWindowMessage) {
    OnCode(message.code, message);
  }
}

void MainFrame::OnCode(int64_t code, ui::Message& message) {
  // Feed codes go to OnFeedUpdate; all other codes reach the switch.
  if (std::optional<feed::FeedUpdate> update = feed::UpdateOfCode(code)) {
    OnFeedUpdate(*update, message);
    return;
  }
  switch (code) {
    case messages::kTakeWaitingPosts:
      // Drains the queue that Post fills from other threads, so every queued post is handled on
      // this thread.
      TakeWaitingPosts();
      break;
    case messages::kShowSearchSummary:
      ShowSearchSummary("");
      break;
    case messages::kReloadDisplayPreferences:
      ReloadDisplayPreferences();
      break;
    case messages::kForcedUpdate:
      maintenance::HandleForcedUpdate(*this, platform::DataFolder());
      break;
    case messages::kPackageUpdate:
      // Without an update worker nothing happens; a missing package name is passed as an empty
      // string.
      if (hooks_.update_worker) {
        maintenance::HandlePackageUpdate(*this, hooks_.update_worker->package_update().value_or(""));
      }
      break;
    case messages::kUpdateRefused:
      // A missing payload, or one that is not text, shows nothing.
      if (const auto* text = message.ValueAs<std::string>()) ShowMessage(*text, maintenance::kUpdateCaption);
      break;
    case messages::kSearchRefused:
      if (const auto* text = message.ValueAs<std::string>())
        ui::MessageBox(this, text->empty() ? kSearchRefusedText : *text, "提示");
      break;
    case messages::kLoggedInElsewhere:
      // The client is halted before the box opens, and the process ends after it.
      client_.Halt();
      ui::MessageBox(this, kLoggedInElsewhereText, kOfflineCaption);
      EndProcess();
      break;
    case messages::kOfflineOrder:
      // Both the payload and the pointer inside it must be present; otherwise the order is
      // ignored.
      if (auto* order = message.ValueAs<std::unique_ptr<service::OfflineOrder>>(); order && *order) {
        client_.Halt();
        ui::MessageBox(this, (*order)->reason, kOfflineCaption);
        EndProcess();
      }
      break;
    case messages::kServiceNotice:
      if (auto* notice = message.ValueAs<std::unique_ptr<service::ServiceNotice>>(); notice && *notice)
        popups::ShowPopupNotice(this, (*notice)->title, (*notice)->content, false, 0);
      break;
    case messages::kReloadHighlightKeywords:
      ReloadHighlightKeywords();
      break;
    case messages::kReopenLogin:
      ReopenLoginWindow();
      break;
    case messages::kLoginResult:
      OnLoginResult(message);
      break;
    case messages::kConnectionLost:
      // Widened because the reconnecting text is longer than an account.
      SetLabel(*this, "txtusername", kReconnectingText, kReconnectingWidth);
      break;
    case messages::kShowPopupAdverts:
      if (const std::string* document = message.ValueAs<std::string>())
        popups::ShowPopupAdverts(this, *document);
      break;
    default:
      break;
  }
}

void MainFrame::ReloadDisplayPreferences() {
  // Re-read from the database. Each list then gets settings derived from the preferences and its
  // own current display.
  preferences_ = display_settings::ReadListDisplay(db_);
  for (const char* name : {"Master", "Search"}) {
    if (auto* list = Find<message_list::CMessageListUI>(name)) {
      list->SetDisplaySettings(ListDisplaySettings(preferences_, list->Display()));
      list->Invalidate();
    }
  }
  if (ui::Control* panel = FindControl("rightpanel")) {
    char colour[16];
    // Written as "#" and eight hex digits; 0xFF336699 becomes "#FF336699", and nine characters
    // plus the terminator fit in 16 bytes.
    std::snprintf(colour, sizeof colour, "#%08X",
                  RightPanelBackground(panel->BkColor(), preferences_.background_color));
    panel->SetAttribute("bkcolor", colour);
    panel->Invalidate();
  }
}

void MainFrame::ReloadHighlightKeywords() {
  if (auto* master = Find<message_list::CMessageListUI>("Master")) {
    master->SetKeywords(ReadHighlightKeywords(db_));
  }
}

void MainFrame::OnLoginResult(ui::Message& message) {
  // On success the account goes back into the label. The account is applied again only when a
  // different account has logged in.
  if (message.arg == sotp::kResultOk) {
    SetLabel(*this, "txtusername", client_.Account(), kLabelWidth);
    // Another account logged in through the login window that "注销" brought back.
    if (client_.Account() != applied_account_) ApplyAccount();
    return;
  }
  // A failure without a LoginRefused payload changes nothing.
  auto* refused = message.ValueAs<std::unique_ptr<service::LoginRefused>>();
  if (!refused || !*refused) return;
  SetLabel(*this, "txtusername", kLoggedOutText, kLabelWidth);  // no longer reconnecting
  const bool may_retry = service::MayRetryAfter((*refused)->code);
  // An open login window reports those results itself.
  if (may_retry && login::LoginWindowOpen().load()) return;
  if (!(*refused)->text.empty()) ui::MessageBox(this, (*refused)->text, (*refused)->caption);
  // Posted rather than called, so the login window opens on a later turn, after this handler and
  // its message box have returned.
  if (may_retry) Post(messages::kReopenLogin);
}

void MainFrame::ReopenLoginWindow() {
  // Without the "bg" control, nothing opens.
  if (!FindControl("bg")) return;
  if (hooks_.run_login_window) {
    // A hook result of -1 closes the main window with 1.
    if (hooks_.run_login_window(*this) == -1) Close(1);
    return;
  }
  // The main window is already there. The login window that comes back after "注销" or a refused
  // re-login waits for the user: logging straight back in would leave no way to change account.
  login::LoginDialog login(
      client_, store::SavedAccounts(db_), [] { return true; }, login::LoginDialog::kConnectTimeoutMs,
      login::AutomaticLogin::kOff);
  // Runs as a window owned by the main window, with its own caption.
  RunOwnedWindow(login, "登录");
}

}  // namespace main_frame

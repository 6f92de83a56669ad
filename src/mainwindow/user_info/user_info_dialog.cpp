/*
 * Shows one user's profile. Opening the window sends the query, and the answer comes back through
 * the client's handler. It is posted to the window, whose message handler writes the labels. The
 * dialog registers with the client when it is built and unregisters once, from whichever of
 * FinalRelease or the destructor runs first.
 */
#include "mainwindow/user_info/user_info_dialog.h"

#include <vector>

#include "mainwindow/user_info/core/profile_labels.h"
#include "messages/window_messages.h"
#include "service/zav_base_client.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "ui/dialogs.h"

namespace user_info {

UserInfoDialog::UserInfoDialog(service::ZavBaseClient& client, int32_t user_id)
    : client_(client), user_id_(user_id), self_(Handle()) {
  // Kept so that Unregister calls the client only when this registration succeeded.
  registered_ = client_.RegisterHandler(this);
}

UserInfoDialog::~UserInfoDialog() {
  Unregister();
}

void UserInfoDialog::Unregister() {
  // exchange clears the flag and returns its old value in one step, so a second call finds false
  // and does nothing.
  if (registered_.exchange(false)) client_.UnregisterHandler(this);
}

void UserInfoDialog::FinalRelease() {
  Unregister();
}

void UserInfoDialog::ResponseArrived(const sotp::CPPSotp2& message) {
  if (message.IsOpenItem() || message.SignOf() != sotp::kSignUserInfo) return;
  // A refused query (no such user) carries no profile: the labels stay as they are.
  if (message.CarriesResult() && message.ResultCode() != sotp::kResultOk) return;
  // The labels travel as the message payload through the handle taken in the constructor, so the
  // window's controls are not touched on the dispatch thread.
  self_.Post(messages::kWindowMessage, messages::kUserProfileArrived, 0,
             ui::MakePayload(ProfileLabels(message)));
}

void UserInfoDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    client_.GetUserInfo(user_id_);
  } else if (n.type == "click" && n.sender && n.sender->Name() == "closebtn") {
    Close(1);
  }
}

void UserInfoDialog::HandleMessage(ui::Message& message) {
  if (message.id != messages::kWindowMessage || message.code != messages::kUserProfileArrived) return;
  // A payload of any other type gives null and is ignored.
  const auto* labels = message.ValueAs<std::vector<LabelText>>();
  if (labels == nullptr) return;
  for (const LabelText& label : *labels) {
    if (ui::Control* control = FindControl(label.control)) {
      control->SetText(label.text);
      control->SetFixedWidth(kLabelWidth);
    }
  }
}

bool UserInfoDialog::KeyPressed(const ui::KeyEvent& key) {
  if (key.key == ui::KeyEvent::Key::kReturn) {
    Close(1);
    return true;
  }
  return key.key == ui::KeyEvent::Key::kEscape;  // swallowed
}

int ShowUserInfo(service::ZavBaseClient& client, int32_t user_id, ui::Window* owner) {
  UserInfoDialog window(client, user_id);
  if (!window.Create(owner, ui::WindowOptions{kUserInfoTitle})) return -1;
  window.CenterWindow();
  return ui::RunModal(window, owner);
}

}  // namespace user_info

/*
 * Handles the publish window's events: routes framework notifications by sender name to the page
 * handlers, carries publish results from the client's dispatch thread to the window, and drives
 * the spacing countdown on both publish buttons. The constructor registers the window as a
 * response handler. FinalRelease or the destructor unregisters it, and registered_ keeps that from
 * happening twice. ResponseArrived only posts a message; HandleMessage then shows the result popup
 * on the window's own thread.
 */
#include "mainwindow/publish/send_dialog.h"

#include "keywords/keyword_list.h"
#include "mainwindow/popups/popup_dialog.h"
#include "mainwindow/publish/core/publish_steps.h"
#include "messages/window_messages.h"
#include "service/zav_base_client.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/dialogs.h"

namespace publishui {

SendDialog::SendDialog(service::ZavBaseClient& client, CppSQLite3DB& db)
    : client_(client), db_(db), store_(db), keywords_(std::make_unique<keywords::CKeywordList>()) {
  // The handle is taken here so ResponseArrived can post to the window from the dispatch thread
  // without touching its controls.
  self_ = Handle();
  // The publication's result comes through the response handler while the window lives.
  registered_ = client_.RegisterHandler(this);
}

SendDialog::~SendDialog() {
  // Skipped when FinalRelease has already unregistered the window and cleared the flag.
  if (registered_) client_.UnregisterHandler(this);
}

void SendDialog::FinalRelease() {
  if (registered_) client_.UnregisterHandler(this);
  registered_ = false;
}

void SendDialog::ResponseArrived(const sotp::CPPSotp2& message) {
  // Only publish call items pass; other responses of the shared client are ignored. The result
  // code travels as the posted message's argument.
  if (message.IsCallItem() && message.SignOf() == sotp::kSignPublish)
    self_.Post(messages::kWindowMessage, messages::kPublishResult, message.ResultCode());
}

void SendDialog::HandleMessage(ui::Message& message) {
  // The posted argument is turned back into the result code before the popup is shown.
  if (message.id == messages::kWindowMessage && message.code == messages::kPublishResult)
    ShowResult(static_cast<int32_t>(message.arg));
}

void SendDialog::ShowResult(int32_t code) {
  // Owned by the window that opened this one: the notice outlives a window closed right after
  // publishing, and stays above the main window.
  popups::ShowPopupNotice(Owner(), publish::kResultTitle, publish::ResultText(code), true,
                          publish::kResultPopupSeconds);
}

void SendDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    OnWindowInit();
    return;
  }
  // Every other notification is handled by its sender's name, so one without a sender is dropped.
  if (!n.sender) return;
  const std::string& name = n.sender->Name();
  if (n.type == "click") {
    OnClick(*n.sender);
  } else if (n.type == "selectchanged") {
    auto* pages = Find<ui::TabLayout>("switch");
    // send1btn shows tab 0 and send2btn tab 1 of the "switch" layout.
    if (name == "send1btn" && pages) pages->SelectItem(0);
    if (name == "send2btn" && pages) pages->SelectItem(1);
    // Only the option that becomes ticked reorders the builder, so the other option's change
    // notice does nothing.
    if (name == "goodstype1" && IsTicked(name)) SwapBuilderParts(true);
    if (name == "carstype1" && IsTicked(name)) SwapBuilderParts(false);
  } else if (n.type == "itemselect") {
    auto* combo = dynamic_cast<ui::Combo*>(n.sender);
    if (!combo) return;
    // The combo name "autosendinv" plus a page digit refills that page's count combo. The last
    // character gives the page, e.g. "autosendinv2" gives 2.
    if (name.rfind("autosendinv", 0) == 0) {
      FillIntervalCount(name.back() - '0');
    } else if (name.find("_prov") != std::string::npos) {
      OnProvinceSelected(*combo);
    } else if (name.find("_city") != std::string::npos) {
      OnCitySelected(*combo);
    }
  } else if (n.type == "menu") {
    OnMenuItem(*n.sender);
  } else if (n.type == "contextmenu") {
    if (auto* edit = dynamic_cast<ui::RichEdit*>(n.sender)) OpenTextMenu(*edit, n.wparam, n.lparam);
  } else if (n.type == "timer" && n.wparam == kSpacingTimer) {
    OnSpacingTick();
  }
}

void SendDialog::OnClick(ui::Control& sender) {
  const std::string& name = sender.Name();
  if (name == "closebtn") {
    Close(0);
  } else if (name == "clearbtn1" || name == "clearbtn2") {
    // The last character of clearbtn1 or clearbtn2 selects that page's text box.
    if (auto* edit = TextOf(name.back() - '0')) edit->SetText("");
  } else if (name == "crtaddbtn") {
    AddBuilderSentence();
  } else if (name == "cykeywordbtn") {
    OpenCommonPhrases(sender);
  } else if (name == "cywordbtn") {
    OpenCategoryMenu(sender);
  } else if (name == "localkw1btn" || name == "localkw2btn") {
    OpenLocalKeywords(sender, name == "localkw1btn" ? 1 : 2);
  } else if (name == "addprovbtn") {
    // These three buttons insert the current text of page 2's place combos into page 2's box.
    InsertFromCombo("to_prov2");
  } else if (name == "addcitybtn") {
    InsertFromCombo("to_city2");
  } else if (name == "addtownbtn") {
    InsertFromCombo("to_town2");
  } else if (name == "addkeybtn") {
    OnSoftKey(sender.Text());
  } else if (name == "sendhistorybtn" || name == "sendhistorybtn2") {
    OpenHistory(name == "sendhistorybtn" ? 1 : 2);
  } else if (name == "resendmgrbtn") {
    OpenResendManager();
  } else if (name == "sendmsg1btn" || name == "sendmsg2btn") {
    Publish(name == "sendmsg1btn" ? 1 : 2);
  }
}

void SendDialog::OnSpacingTick() {
  // Both publish buttons follow the client's single spacing state, so they are disabled and
  // re-enabled together.
  const bool can_publish = client_.CanPublishNow();
  for (const char* name : {"sendmsg1btn", "sendmsg2btn"}) {
    ui::Control* button = FindControl(name);
    if (!button) continue;
    if (!can_publish) {
      button->SetEnabled(false);
      button->SetText(publish::CountdownCaption(client_.GetPublishWait()));
    } else if (!button->IsEnabled()) {
      button->SetEnabled(true);
      button->SetText(publish::kPublishCaption);
    }
  }
}

ui::RichEdit* SendDialog::TextOf(int page) const {
  // The pages' text boxes are testrichedit1 and testrichedit2.
  return Find<ui::RichEdit>("testrichedit" + std::to_string(page));
}

ui::Option* SendDialog::OptionOf(const std::string& name) const {
  return Find<ui::Option>(name);
}

bool SendDialog::IsTicked(const std::string& name) const {
  const ui::Option* option = OptionOf(name);
  // A missing option counts as unticked.
  return option && option->IsSelected();
}

int RunSendDialog(service::ZavBaseClient& client, CppSQLite3DB& db, ui::Window* owner) {
  SendDialog dialog(client, db);
  // Returns -1 when the window cannot be created; otherwise returns the modal loop's result.
  if (!dialog.Create(owner, ui::WindowOptions{kPublishWindowTitle})) return -1;
  dialog.CenterWindow();
  return ui::RunModal(dialog, owner);
}

}  // namespace publishui

// The publish procedure of the publish window: the local checks, the re-publish registration, the
// publish call, then the history and the account's preferences.
#include "mainwindow/publish/core/notice_text.h"
#include "mainwindow/publish/core/publish_steps.h"
#include "mainwindow/publish/core/resend_choice.h"
#include "mainwindow/publish/send_dialog.h"
#include "messages/window_messages.h"
#include "service/zav_base_client.h"
#include "sotp/vocabulary.h"
#include "store/store_failure.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/dialogs.h"

namespace publishui {

publish::ContactOptions SendDialog::ContactOptionsOf(int page) const {
  const std::string k = std::to_string(page);
  publish::ContactOptions o;
  o.phone1 = IsTicked("phone1opt" + k);
  o.net_phone = IsTicked("netphoneopt" + k);
  o.company = IsTicked("companyopt" + k);
  o.real_name = IsTicked("realnameopt" + k);
  for (size_t i = 0; i < publish::kContactSlots; ++i) {
    const std::string n = std::to_string(i + 1);
    for (auto [base, ticked, text] :
         {std::tuple{"phone2_" + n + "opt" + k, &o.phone2[i], &o.phone2_text[i]},
          std::tuple{"mobile" + n + "opt" + k, &o.mobile[i], &o.mobile_text[i]}}) {
      const ui::Option* option = OptionOf(base);
      // Only the numbers the profile offered count: a hidden option stands for nothing.
      if (!option || !option->IsVisible()) continue;
      *ticked = option->IsSelected();
      *text = option->Text();
    }
  }
  return o;
}

void SendDialog::Publish(int page) {
  const std::string k = std::to_string(page);
  ui::RichEdit* edit = TextOf(page);
  if (!edit) return;
  const std::string text = edit->Text();

  // The text itself: not empty, not too long, no telephone in it.
  if (auto refusal = publish::LocalRefusal(text)) {
    ui::MessageBox(this, *refusal);
    return;
  }

  // What goes out: type, cities, content without spaces, contact, re-publish choices.
  const publish::Contact contact = publish::BuildContact(contact_profile_, ContactOptionsOf(page));
  publish::PublishedNotice notice;
  notice.type = IsTicked("goodstype" + k) ? 1 : 2;
  const ui::Control* from = FindControl("from_city" + k);
  const ui::Control* to = FindControl("sendto_city" + k);
  notice.departure = from ? from->Text() : std::string();
  notice.destination = publish::PublishedDestination(to ? to->Text() : std::string(), notice.departure);
  notice.content = publish::PublishedContent(text);
  notice.contact = contact.text;
  const auto* interval_combo = Find<ui::Combo>("autosendinv" + k);
  const auto* count_combo = Find<ui::Combo>("autosendnum" + k);
  const int32_t interval = interval_combo ? publish::IntervalOfItem(interval_combo->CurSel()) : 0;
  const int32_t count = count_combo ? publish::CountOfItem(count_combo->CurSel()) : 1;

  // Spacing between two publications.
  if (!client_.CanPublishNow()) {
    ui::MessageBox(this, publish::SpacingRefusal(client_.GetPublishInterval()));
    return;
  }

  // Re-publishing, registered before the send and kept whatever the send does.
  switch (publish::ResendStepFor(interval, client_.ResendTaskCount())) {
    case publish::ResendStep::kNone:
      break;
    case publish::ResendStep::kAsk:
      if (!ui::AskYesNo(this, publish::TooManyResendQuestion())) return;
      break;
    case publish::ResendStep::kRegister:
      client_.AddResendTask(publish::MakeResendTask(notice, client_.ClockOf().TickMs(), interval, count));
      break;
  }

  // The call; a refusal or a failed send reads as "too frequent".
  if (!client_.LogisticInfoSend(notice.type, notice.destination, notice.departure, notice.content,
                                notice.contact)) {
    Handle().Post(messages::kWindowMessage, messages::kPublishResult, sotp::kPublishTooFrequent);
    return;
  }

  // History and remembered choices: only after a send that went out.
  try {
    store_.AddHistoryOnce(
        {0, notice.type, notice.destination, notice.departure, notice.content, notice.contact});
    const ui::Option* save = OptionOf("saveautoresend" + k);
    const bool keep = !save || save->IsSelected();
    store_.SavePreferences(account_, {keep ? interval : 0, keep ? count : 0, contact.mask});
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("saving the publish history and choices", error);
    // The notice is out; a store that cannot be written only loses the history row.
  }
}

}  // namespace publishui

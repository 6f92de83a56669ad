/*
 * Turns a parsed notice message into a row: BuildRecord routes by the message's sign, reads each
 * field through helpers that check the received parameters first, and trims the send time of live
 * notices.
 */
#include "mainwindow/feed/message_element.h"

#include "mainwindow/feed/feed_kind.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"

namespace feed {

std::string TrimLiveSendTime(const std::string& send_time) {
  size_t space = send_time.find(' ');
  // With no space, or a space in front, the value comes back whole, so a time like "08:31:05" is
  // kept as it is.
  if (space == std::string::npos || space == 0) return send_time;
  return send_time.substr(space + 1);
}

namespace {

bool Has(const sotp::CPPSotp2& message, const std::string& name) {
  return message.ReceivedParams().Find(name, nullptr);
}

int32_t IntOrMissing(const sotp::CPPSotp2& message, const std::string& name) {
  // Checking Has first gives a missing field -1 rather than reading an absent name.
  return Has(message, name) ? message.ReadInt(name) : -1;
}

std::string TextOrEmpty(const sotp::CPPSotp2& message, const std::string& name) {
  return Has(message, name) ? message.ReadText(name) : std::string();
}

}  // namespace

std::unique_ptr<CMessageElementUI> BuildRecord(const sotp::CPPSotp2& message, bool own_notices_shown) {
  std::optional<NoticeRoute> route = RouteOfSign(message.SignOf());
  // RouteOfSign yields nothing for signs that carry no notice, so those messages give no row.
  if (!route) return nullptr;
  // While the user looks at their own notices, hits of an earlier search must not mix in.
  if (message.SignOf() == sotp::kSignLiveSearchNotice && own_notices_shown) return nullptr;

  auto row = std::make_unique<CMessageElementUI>();
  row->ID = IntOrMissing(message, sotp::wire::kID);
  row->GlobalID = IntOrMissing(message, sotp::wire::kGlobalID);
  row->UserID = IntOrMissing(message, sotp::wire::kUserID);
  row->TypeID = IntOrMissing(message, sotp::wire::kTypeID);
  row->CityID = IntOrMissing(message, sotp::wire::kCityID);
  row->LineNum = IntOrMissing(message, sotp::wire::kLineNum);
  row->FromCity = TextOrEmpty(message, sotp::wire::kFromCity);
  row->ToCity = TextOrEmpty(message, sotp::wire::kToCity);
  row->Message = TextOrEmpty(message, sotp::wire::kMessage);
  row->Phone = TextOrEmpty(message, sotp::wire::kPhone);
  row->SendTime = TextOrEmpty(message, sotp::wire::kSendTime);
  row->State = TextOrEmpty(message, sotp::wire::kState);
  // Page rows keep the full SendTime; only rows on live routes lose the date part.
  if (route->live) row->SendTime = TrimLiveSendTime(row->SendTime);
  return row;
}

}  // namespace feed

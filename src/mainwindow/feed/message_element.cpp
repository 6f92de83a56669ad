#include "mainwindow/feed/message_element.h"

#include "mainwindow/feed/feed_kind.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"

namespace feed {

std::string TrimLiveSendTime(const std::string& send_time) {
  size_t space = send_time.find(' ');
  if (space == std::string::npos || space == 0) return send_time;
  return send_time.substr(space + 1);
}

namespace {

bool Has(const sotp::CPPSotp2& message, const std::string& name) {
  return message.ReceivedParams().Find(name, nullptr);
}

int32_t IntOrMissing(const sotp::CPPSotp2& message, const std::string& name) {
  return Has(message, name) ? message.ReadInt(name) : -1;
}

std::string TextOrEmpty(const sotp::CPPSotp2& message, const std::string& name) {
  return Has(message, name) ? message.ReadText(name) : std::string();
}

}  // namespace

std::unique_ptr<CMessageElementUI> BuildRecord(const sotp::CPPSotp2& message, bool own_notices_shown) {
  std::optional<NoticeRoute> route = RouteOfSign(message.SignOf());
  if (!route) return nullptr;
  // While the user looks at their own notices, hits of an earlier search must not mix in.
  if (message.SignOf() == sotp::kSignLiveSearchNotice && own_notices_shown) return nullptr;

  auto row = std::make_unique<CMessageElementUI>();
  row->ID = IntOrMissing(message, "ID");
  row->GlobalID = IntOrMissing(message, "GlobalID");
  row->UserID = IntOrMissing(message, "UserID");
  row->TypeID = IntOrMissing(message, "TypeID");
  row->CityID = IntOrMissing(message, "CityID");
  row->LineNum = IntOrMissing(message, "LineNum");
  row->FromCity = TextOrEmpty(message, "FromCity");
  row->ToCity = TextOrEmpty(message, "ToCity");
  row->Message = TextOrEmpty(message, "Message");
  row->Phone = TextOrEmpty(message, "Phone");
  row->SendTime = TextOrEmpty(message, "SendTime");
  row->State = TextOrEmpty(message, "State");
  if (route->live) row->SendTime = TrimLiveSendTime(row->SendTime);
  return row;
}

}  // namespace feed

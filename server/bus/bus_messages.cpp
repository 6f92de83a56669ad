#include "bus/bus_messages.h"

#include "reply_params.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"

namespace freightd {

std::string NoticeBusMessage(const Notice& notice) {
  return sotp::ComposePush(sotp::kSignLiveCityNotice, NoticeParams(notice, 0));
}

std::optional<BusDelivery> ReadBusMessage(const std::string& subject, const std::string& body) {
  auto target = ParseLiveSubject(subject);
  if (!target) return std::nullopt;
  BusDelivery delivery{*target, std::nullopt};
  if (target->kind != LiveSubject::Kind::kCityNotice) return delivery;
  sotp::CPPSotp2 m;
  if (!m.Parse(body)) return std::nullopt;
  Notice n;
  n.global_id = m.ReadInt("GlobalID");
  n.type = m.ReadInt("TypeID");
  n.user_id = m.ReadInt("UserID");
  n.city_id = target->city_id;
  n.from_city = m.ReadText("FromCity");
  n.to_city = m.ReadText("ToCity");
  n.message = m.ReadText("Message");
  n.phone = m.ReadText("Phone");
  n.state = m.ReadText("State");
  n.send_time = m.ReadText("SendTime");
  delivery.notice = std::move(n);
  return delivery;
}

}  // namespace freightd

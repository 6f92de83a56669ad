/*
 * Turns a new notice into the live push sent on the bus. It also turns a bus subject and body back
 * into a delivery, rebuilding the notice from the push's fields when the subject is a city's.
 */
#include "bus/bus_messages.h"

#include "protocol/reply_params.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"

namespace freightd {

std::string NoticeBusMessage(const Notice& notice) {
  return sotp::ComposePush(sotp::kSignLiveCityNotice, NoticeParams(notice, 0));
}

std::optional<BusDelivery> ReadBusMessage(const std::string& subject, const std::string& body) {
  auto target = ParseLiveSubject(subject);
  if (!target) return std::nullopt;
  BusDelivery delivery{*target, std::nullopt};
  // Only city subjects carry a notice; other kinds return with the body unread and notice left
  // empty.
  if (target->kind != LiveSubject::Kind::kCityNotice) return delivery;
  sotp::CPPSotp2 m;
  if (!m.Parse(body)) return std::nullopt;
  Notice n;
  n.global_id = m.ReadInt(sotp::wire::kGlobalID);
  n.type = m.ReadInt(sotp::wire::kTypeID);
  n.user_id = m.ReadInt(sotp::wire::kUserID);
  // The city comes from the subject, not from the body.
  n.city_id = target->city_id;
  n.from_city = m.ReadText(sotp::wire::kFromCity);
  n.to_city = m.ReadText(sotp::wire::kToCity);
  n.message = m.ReadText(sotp::wire::kMessage);
  n.phone = m.ReadText(sotp::wire::kPhone);
  n.state = m.ReadText(sotp::wire::kState);
  n.send_time = m.ReadText(sotp::wire::kSendTime);
  delivery.notice = std::move(n);
  return delivery;
}

}  // namespace freightd

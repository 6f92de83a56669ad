// Live pushes: a new notice to the sessions that watch its city or search for it, the operator's
// pushes to an account or to everyone, and what the bus brings from the other nodes.
#include <algorithm>
#include <tuple>

#include "bus/bus_messages.h"
#include "protocol/live_matching.h"
#include "protocol/protocol_handler.h"
#include "protocol/reply_params.h"
#include "sotp/frame.h"
#include "sotp/vocabulary.h"
#include "storage/notice_store.h"
#include "wall_clock.h"

namespace freightd {

void ProtocolHandler::PushLive(const Notice& n) {
  // This node's sessions directly, the other nodes' through the bus (which does not echo back):
  // the own sessions are served at once and also while the bus is away.
  DeliverNotice(n);
  if (bus_publish_) bus_publish_(CityNoticeSubject(n.city_id), NoticeBusMessage(n));
}

void ProtocolHandler::DeliverNotice(const Notice& n) {
  // One frame per kind, shared by every recipient: the cipher runs once per notice.
  std::shared_ptr<const std::string> city_push, search_push;
  auto frame_of = [this](int32_t sign, const Notice& notice) {
    return std::make_shared<const std::string>(
        sotp::EncodeFrame(sotp::ComposePush(sign, NoticeParams(notice, 0)), key_));
  };
  // A notice concerns the city it is filed under (its destination's code) and the city it leaves
  // from: the sessions watching either see it arrive.
  const int32_t departure_id = CityCodeOf(n.from_city);
  auto send = [this](Session* s, std::shared_ptr<const std::string>& frame, const auto& make) {
    auto c = s->connection.lock();
    if (!c) return;
    if (!frame) frame = make();
    tcp_.SendFrame(c, frame);
  };
  auto city_frame = [&] { return frame_of(sotp::kSignLiveCityNotice, n); };
  // A session watches one city, so the watchers of the two cities are apart.
  auto push_to_watchers_of = [&](int32_t city) {
    for (Session* s : live_.WatchersOf(city))
      if (WatchSees(s->watch, n, departure_id)) send(s, city_push, city_frame);
  };
  push_to_watchers_of(n.city_id);
  if (departure_id != 0 && departure_id != n.city_id) push_to_watchers_of(departure_id);
  for (Session* s : live_.LiveSearchers())
    if (SearchSees(s->search, n))
      send(s, search_push, [&] { return frame_of(sotp::kSignLiveSearchNotice, n); });
}

std::string ProtocolHandler::SessionsText() const {
  // This node's sessions as it holds them (those not logged in too), the other nodes' from the
  // store; by node, then session.
  struct Line {
    std::string node, id, account, city;
  };
  std::vector<Line> lines;
  for (const auto& [id, s] : sessions_) {
    lines.push_back({registry_.node(), id, s.account.empty() ? "-" : s.account,
                     s.watch.active ? s.watch.city_name : "-"});
  }
  for (auto& row : registry_.SessionsOfOtherLiveNodes())
    lines.push_back({row.node, row.session_id, row.account, row.city.empty() ? "-" : row.city});
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return std::tie(a.node, a.id) < std::tie(b.node, b.id); });
  std::string text;
  for (const auto& line : lines) text += line.account + "\t" + line.city + "\t" + line.node + "\n";
  return text;
}

int64_t ProtocolHandler::Publish(const Notice& notice) {
  Notice n = notice;
  if (n.city_id == 0) n.city_id = CityCodeOf(n.to_city);
  if (n.city_id == 0) return 0;
  n.sent_ms = WallClockMs();
  n.send_time = FormatSendTime(n.sent_ms);
  store_.AddNotice(n);
  PushLive(n);
  return n.global_id;
}

int ProtocolHandler::PushToAccount(const std::string& account, int32_t sign,
                                   const sotp::zavParameterMap& params, bool logout) {
  const std::string plaintext = sotp::ComposePush(sign, params);
  // Sessions of other nodes are not known here: the count is this node's.
  if (bus_publish_) bus_publish_(AccountPushSubject(account, logout), plaintext);
  return DeliverToAccount(account, std::make_shared<const std::string>(sotp::EncodeFrame(plaintext, key_)),
                          logout);
}

int ProtocolHandler::DeliverToAccount(const std::string& account,
                                      const std::shared_ptr<const std::string>& frame, bool logout) {
  int count = 0;
  for (auto& [id, s] : sessions_) {
    if (s.account != account) continue;
    if (auto c = s.connection.lock()) {
      tcp_.SendFrame(c, frame);
      ++count;
    }
    if (logout) LogOut(s);
  }
  return count;
}

int ProtocolHandler::PushToAll(int32_t sign, const sotp::zavParameterMap& params) {
  const std::string plaintext = sotp::ComposePush(sign, params);
  if (bus_publish_) bus_publish_(EveryoneSubject(), plaintext);
  return DeliverToAll(std::make_shared<const std::string>(sotp::EncodeFrame(plaintext, key_)));
}

int ProtocolHandler::DeliverToAll(const std::shared_ptr<const std::string>& frame) {
  int count = 0;
  for (auto& [id, s] : sessions_) {
    if (s.user_id == 0) continue;
    if (auto c = s.connection.lock()) {
      tcp_.SendFrame(c, frame);
      ++count;
    }
  }
  return count;
}

void ProtocolHandler::EndOtherSessions(const std::string& account, const std::string& kept_session_id) {
  for (auto& [id, other] : sessions_) {
    if (id == kept_session_id || other.user_id == 0 || other.account != account) continue;
    if (auto oc = other.connection.lock()) Send(oc, sotp::ComposePush(sotp::kSignKicked, {}));
    LogOut(other);
  }
}

void ProtocolHandler::DeliverFromBus(const std::string& subject, const std::string& body) {
  const auto delivery = ReadBusMessage(subject, body);
  if (!delivery) return;
  const LiveSubject& target = delivery->target;
  switch (target.kind) {
    case LiveSubject::Kind::kCityNotice:
      DeliverNotice(*delivery->notice);
      return;
    case LiveSubject::Kind::kAccountPush:
    case LiveSubject::Kind::kAccountLogout:
      DeliverToAccount(target.account, std::make_shared<const std::string>(sotp::EncodeFrame(body, key_)),
                       target.kind == LiveSubject::Kind::kAccountLogout);
      return;
    case LiveSubject::Kind::kAccountKick:
      EndOtherSessions(target.account, target.session_id);
      return;
    case LiveSubject::Kind::kEveryone:
      DeliverToAll(std::make_shared<const std::string>(sotp::EncodeFrame(body, key_)));
      return;
  }
}

}  // namespace freightd

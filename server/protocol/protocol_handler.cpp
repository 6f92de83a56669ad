/*
 * Dispatches each parsed SOTP message arriving on a connection. Open, active and close items
 * manage a table of sessions keyed by random hex ids. Every other item is a call: it needs the
 * session id the connection itself holds, and HandleCall routes it by its sign. City changes and
 * searches store their state on the session and report it through live_.Update, answer with a
 * count and then push page 1; later page calls push further pages from that same state. Publishing
 * checks a per-user pace, cached in memory per local day, before it files and pushes the notice.
 */
#include "protocol/protocol_handler.h"

#include <random>

#include "protocol/live_matching.h"
#include "protocol/reply_params.h"
#include "protocol/search_query.h"
#include "sotp/parameter.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"
#include "storage/notice_store.h"
#include "storage/stored_text.h"
#include "wall_clock.h"

namespace freightd {
namespace {

using sotp::zavParameter;
using sotp::zavParameterMap;
using Clock = std::chrono::steady_clock;

// Sent when a session searches again sooner than limits.min_search_interval after its last
// accepted search.
constexpr char kSearchTooSoonText[] = "搜索太频繁，请稍后再试";

// Returns two uppercase hex digits per random byte: 16 bytes give 32 characters. It makes both
// session ids and the secret behind the dummy password, and each thread keeps its own
// random_device.
std::string RandomHex(size_t bytes) {
  static thread_local std::random_device random;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    // Only the low 8 bits of each draw are kept; the high nibble picks the first digit and the low
    // nibble the second, so 0xA7 becomes "A7".
    const unsigned v = random() & 0xFF;
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

}  // namespace

// dummy_password_ is hashed once here, at the configured cost, from a random string that is never
// stored anywhere else.
ProtocolHandler::ProtocolHandler(asio::io_context& io, const ServiceConfig& config, std::string key,
                                 Storage& store, SessionRegistry& registry, TcpListener& tcp,
                                 BusPublish bus_publish)
    : io_(io),
      config_(config),
      key_(std::move(key)),
      store_(store),
      registry_(registry),
      tcp_(tcp),
      bus_publish_(std::move(bus_publish)),
      guesses_(config.protocol.guess_delays),
      dummy_password_{{}, HashPassword(RandomHex(16), config.protocol.password_cost)} {}

// Without a prior stop(), join waits until the hashing pool has no outstanding work, so queued and
// running password checks finish before the other members are destroyed.
ProtocolHandler::~ProtocolHandler() {
  hashing_.join();
}

// Reloads the user's pace from the store when none is cached or the cached one belongs to another
// local midnight, so the daily count restarts at the first publish after midnight. References into
// an unordered_map survive later inserts, so PublishCall may update the returned pace in place.
ProtocolHandler::PublishPace& ProtocolHandler::PaceOf(int32_t user_id) {
  const int64_t midnight = LocalMidnightMs();
  auto it = pace_.find(user_id);
  if (it == pace_.end() || it->second.day_start_ms != midnight) {
    PublishPace pace;
    pace.day_start_ms = midnight;
    pace.today = store_.CountPublishedSince(user_id, midnight);
    pace.last_ms = store_.LastPublishMs(user_id);
    it = pace_.insert_or_assign(user_id, pace).first;
  }
  return it->second;
}

// Returns a session only when the id is non-empty and equals the id this connection opened; naming
// another connection's session id yields nullptr.
Session* ProtocolHandler::SessionOf(const std::shared_ptr<Connection>& c, const std::string& sid) {
  if (sid.empty() || sid != c->session_id) return nullptr;
  auto it = sessions_.find(sid);
  return it == sessions_.end() ? nullptr : &it->second;
}

// The listener hears of the login only while the connection is alive and a user is set. The row
// gets the city only while a watch is active, but the type is written either way.
void ProtocolHandler::RecordSession(const Session& s) {
  if (auto c = s.connection.lock(); c && s.user_id != 0) tcp_.LoggedIn(*c);
  SessionRow row;
  row.session_id = s.id;
  row.account = s.account;
  row.user_id = s.user_id;
  if (s.watch.active) row.city = s.watch.city_name;
  row.type = s.watch.type;
  row.started_ms = s.started_ms;
  registry_.Save(std::move(row));
}

// The registry row is dropped only for a logged-in session. User, account, watch and search are
// then reset to their defaults, and live_.Update is given the cleared state.
void ProtocolHandler::LogOut(Session& s) {
  if (s.user_id != 0) registry_.Drop(s.id);
  if (auto c = s.connection.lock()) tcp_.LoggedOut(c);
  s.user_id = 0;
  s.account.clear();
  s.watch = WatchState();
  s.search = SearchState();
  live_.Update(s);
}

// Unknown ids are ignored. A waiting login is settled before LogOut clears the user, and the live
// index is told before the map entry is erased. session_count_ is refreshed so SessionCount stays
// current on other threads.
void ProtocolHandler::EndSession(const std::string& id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  AbandonLogin(it->second);
  LogOut(it->second);
  live_.Remove(it->second);
  sessions_.erase(it);
  session_count_ = sessions_.size();
}

// Echoes the call's own call id and sign, so the client can pair the response with its request.
void ProtocolHandler::Reply(const std::shared_ptr<Connection>& c, const sotp::CPPSotp2& m, int32_t result,
                            const zavParameterMap& params) {
  Send(c, sotp::ComposeCallResponse(result, m.CallIdOf(), m.SignOf(), params));
}

void ProtocolHandler::HandleMessage(const std::shared_ptr<Connection>& c, const std::string& plaintext) {
  sotp::CPPSotp2 m;
  if (!m.Parse(plaintext)) return;  // not a message: dropped
  // Only messages that parse are reported to the listener as heard.
  tcp_.HeardMessage(*c);
  // Opening a session on a connection that already has one ends the old session first, so a
  // connection holds at most one session.
  if (m.IsOpenItem()) {
    if (!c->session_id.empty()) EndSession(c->session_id);
    Session s;
    s.id = RandomHex(16);
    s.connection = c;
    s.started_ms = WallClockMs();
    c->session_id = s.id;
    sessions_[s.id] = std::move(s);
    session_count_ = sessions_.size();
    Send(c, m.ComposeSessionReply(sotp::kResultOk, c->session_id));
    return;
  }
  // Reports whether the named session is this connection's, and changes nothing.
  if (m.IsActiveItem()) {
    const bool known = SessionOf(c, m.SessionIdOf()) != nullptr;
    Send(c, m.ComposeSessionReply(known ? sotp::kResultOk : sotp::kResultSessionUnknown, m.SessionIdOf()));
    return;
  }
  // Closing always answers OK; only a session that matches the connection is ended and cleared
  // from it.
  if (m.IsCloseItem()) {
    if (SessionOf(c, m.SessionIdOf())) {
      EndSession(c->session_id);
      c->session_id.clear();
    }
    Send(c, m.ComposeSessionReply(sotp::kResultOk, m.SessionIdOf()));
    return;
  }
  Session* s = SessionOf(c, m.SessionIdOf());
  if (s == nullptr) {
    Reply(c, m, sotp::kResultSessionUnknown);
    return;
  }
  HandleCall(c, *s, m);
}

// Login is the only call accepted while user_id is 0; every other sign is refused until a login
// sets the user.
void ProtocolHandler::HandleCall(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m) {
  const int32_t sign = m.SignOf();
  if (sign == sotp::kSignLogin) {
    Login(c, s, m);
    return;
  }
  if (s.user_id == 0) {
    Reply(c, m, sotp::kResultError, MessageParam("请先登录"));
    return;
  }
  switch (sign) {
    case sotp::kSignCityChange:
      ChangeCity(c, s, m);
      return;
    // Page calls answer OK first and push the page only when the matching state is active; a page
    // number below 1 pushes nothing.
    case sotp::kSignHistoryPage: {
      Reply(c, m, sotp::kResultOk);
      if (s.watch.active) SendCityPage(c, s, m.ReadInt(sotp::wire::kPage));
      return;
    }
    case sotp::kSignSearchPage: {
      Reply(c, m, sotp::kResultOk);
      if (s.search.active) SendSearchPage(c, s, m.ReadInt(sotp::wire::kPage));
      return;
    }
    case sotp::kSignSearch:
      Search(c, s, m, false);
      return;
    case sotp::kSignSuperSearch:
      Search(c, s, m, true);
      return;
    case sotp::kSignPublish:
    case sotp::kSignRepublish:
      PublishCall(c, s, m);
      return;
    case sotp::kSignUserInfo: {
      // Any logged-in user can read any account's public profile by giving its user id.
      auto account = store_.AccountById(m.ReadInt(sotp::wire::kUserID));
      if (!account) {
        Reply(c, m, sotp::kResultError, MessageParam("用户不存在"));
        return;
      }
      Reply(c, m, sotp::kResultOk, PublicProfileParams(*account));
      return;
    }
    // A deleted notice gets its own result code. An unknown notice gets kResultError, with an
    // empty phone still included.
    case sotp::kSignInfoPhone: {
      auto notice = store_.NoticeById(m.ReadInt(sotp::wire::kMsgID));
      if (notice && notice->state == kDeletedState) {
        Reply(c, m, sotp::kResultNoticeDeleted, MessageParam(kNoticeDeletedText));
        return;
      }
      zavParameterMap p;
      p.Insert(zavParameter::Text(sotp::wire::kPhone, notice ? notice->phone : std::string()));
      Reply(c, m, notice ? sotp::kResultOk : sotp::kResultError, p);
      return;
    }
    case sotp::kSignDeleteMine: {
      // The store is given the caller's user id, and every false result gets the same refusal
      // text.
      const bool deleted = store_.MarkDeleted(m.ReadInt(sotp::wire::kGlobalID), s.user_id);
      Reply(c, m, deleted ? sotp::kResultOk : sotp::kResultError,
            deleted ? zavParameterMap() : MessageParam("只能删除自己发布的信息"));
      return;
    }
    // Reuses the search state, so later search-page calls page through the user's own notices; any
    // running search is replaced.
    case sotp::kSignMyNotices: {
      s.search = SearchState();
      s.search.active = true;
      s.search.results = store_.NoticesOf(s.user_id, config_.max_search_results);
      live_.Update(s);
      zavParameterMap p;
      p.Insert(zavParameter::Int(sotp::wire::kMsgCount, static_cast<int32_t>(s.search.results.size())));
      Reply(c, m, sotp::kResultOk, p);
      SendSearchPage(c, s, 1);
      return;
    }
    case sotp::kSignExtract: {
      const std::string text = m.ReadText(sotp::wire::kMsg);
      // Checked against the stored-text limit before anything is stored.
      if (!FitsStoredText(text, config_.protocol)) {
        Reply(c, m, sotp::kResultTextTooLong, MessageParam(kTextTooLongText));
        return;
      }
      store_.AddExtract(m.ReadInt(sotp::wire::kGlobalID), s.user_id, text);
      Reply(c, m, sotp::kResultOk);
      return;
    }
    default:
      Reply(c, m, sotp::kResultError, MessageParam("未知的操作"));
  }
}

// A city id of 0 is derived from the name. The snapshot is the store's latest id at the moment of
// the change, and the count and every later page of this watch are read with that same snapshot.
void ProtocolHandler::ChangeCity(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m) {
  WatchState w;
  w.active = true;
  w.city_name = m.ReadText(sotp::wire::kCity);
  w.city_id = m.ReadInt(sotp::wire::kCityID);
  if (w.city_id == 0) w.city_id = CityCodeOf(w.city_name);
  w.type = m.ReadInt(sotp::wire::kType);
  w.snapshot = store_.LatestId();
  s.watch = w;
  live_.Update(s);
  RecordSession(s);
  zavParameterMap p;
  p.Insert(zavParameter::Int(sotp::wire::kMsgCount, store_.CountCity(w.city_id, w.type, w.snapshot)));
  Reply(c, m, sotp::kResultOk, p);
  SendCityPage(c, s, 1);
}

// Page n starts at (n-1)*kPageSize, so page 3 starts at 2*kPageSize. Each notice is pushed on its
// own, and its line number is its position in the whole list, counted from 0.
void ProtocolHandler::SendCityPage(const std::shared_ptr<Connection>& c, const Session& s, int32_t page) {
  if (page < 1) return;
  const int32_t offset = (page - 1) * sotp::kPageSize;
  const auto notices =
      store_.CityPage(s.watch.city_id, s.watch.type, s.watch.snapshot, offset, sotp::kPageSize);
  for (size_t i = 0; i < notices.size(); ++i)
    Send(c, sotp::ComposePush(sotp::kSignNotice, NoticeParams(notices[i], offset + static_cast<int32_t>(i))));
}

// Only an accepted search sets last_search. A search refused for size or scope leaves both the
// throttle time and the previous search as they were.
void ProtocolHandler::Search(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m,
                             bool super) {
  const ProtocolLimits& limits = config_.protocol;
  const auto now = Clock::now();
  if (s.last_search && now - *s.last_search < limits.min_search_interval) {
    Reply(c, m, sotp::kResultSearchTooSoon, MessageParam(kSearchTooSoonText));
    return;
  }
  auto account = store_.AccountById(s.user_id);
  if (!account) {
    Reply(c, m, sotp::kResultError, MessageParam("请先登录"));
    return;
  }
  // A super search ignores the second keyword field, so only the any-of keywords apply.
  const ParsedSearch parsed = ParseSearch(
      m.ReadText(sotp::wire::kFromCity), m.ReadText(sotp::wire::kKeyWord1),
      super ? std::string() : m.ReadText(sotp::wire::kKeyWord2),
      {limits.max_search_cities, limits.max_search_keywords}, {account->user_type, account->city});
  if (parsed.refusal != SearchRefusal::kNone) {
    // The running search stays as it was: a refused one has no results to replace them.
    const int32_t code =
        parsed.refusal == SearchRefusal::kTooLarge ? sotp::kResultSearchTooLarge : sotp::kResultOutOfScope;
    Reply(c, m, code, MessageParam(parsed.message));
    return;
  }
  SearchState q;
  q.active = true;
  q.live = true;
  q.cities = parsed.query.cities;
  q.any_of = parsed.query.any_of;
  q.all_of = parsed.query.all_of;
  q.type = m.ReadInt(sotp::wire::kMsgType);
  s.last_search = now;
  // The store is searched for an every-city search or when at least one known code was kept. If
  // every named city was unknown, the results stay empty.
  if (parsed.query.every_city || !q.cities.empty()) {
    NoticeSearch search{
        q.cities, q.type, q.any_of, q.all_of, limits.search_scan_window, config_.max_search_results};
    q.results = store_.SearchNotices(search);
  } else {
    q.live = false;  // only cities the service does not know: nothing now, nothing later
  }
  s.search = std::move(q);
  live_.Update(s);
  zavParameterMap p;
  p.Insert(zavParameter::Int(sotp::wire::kMsgCount, static_cast<int32_t>(s.search.results.size())));
  Reply(c, m, sotp::kResultOk, p);
  SendSearchPage(c, s, 1);
}

// Results hold notice ids, and each one is read again. A notice no longer found is skipped, so a
// page can carry fewer pushes while the remaining ones keep their line numbers. Page 2 covers
// indexes kPageSize to 2*kPageSize-1.
void ProtocolHandler::SendSearchPage(const std::shared_ptr<Connection>& c, const Session& s, int32_t page) {
  if (page < 1) return;
  const size_t offset = static_cast<size_t>(page - 1) * sotp::kPageSize;
  for (size_t i = offset; i < s.search.results.size() && i < offset + sotp::kPageSize; ++i) {
    if (auto notice = store_.NoticeById(s.search.results[i]))
      Send(c, sotp::ComposePush(sotp::kSignSearchNotice, NoticeParams(*notice, static_cast<int32_t>(i))));
  }
}

// The checks run in order: account, test user, daily limit, interval, completeness, text length.
// The pace is updated only after AddNotice, so a refused publish does not count.
void ProtocolHandler::PublishCall(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m) {
  auto account = store_.AccountById(s.user_id);
  if (!account) {
    Reply(c, m, sotp::kResultError, MessageParam("请先登录"));
    return;
  }
  if (account->test_user) {
    Reply(c, m, sotp::kPublishTestUser);
    return;
  }
  const int64_t now = WallClockMs();
  PublishPace& pace = PaceOf(account->user_id);
  if (pace.today >= account->daily_limit) {
    Reply(c, m, sotp::kPublishDailyLimit);
    return;
  }
  const auto last = pace.last_ms;
  // send_interval is in seconds, and 0 or less turns the check off. Example: with 30 seconds and a
  // last publish 20000 ms ago, 20000 < 30000 gives kPublishTooFrequent.
  if (account->send_interval > 0 && last &&
      now - *last < static_cast<int64_t>(account->send_interval) * 1000) {
    Reply(c, m, sotp::kPublishTooFrequent);
    return;
  }
  Notice n;
  // Any type other than vehicle is filed as freight.
  n.type = m.ReadInt(sotp::wire::kType) == sotp::kNoticeVehicle ? sotp::kNoticeVehicle : sotp::kNoticeFreight;
  n.user_id = account->user_id;
  n.to_city = m.ReadText(sotp::wire::kSendToCity);
  n.from_city = m.ReadText(sotp::wire::kStartCity);
  n.city_id = m.ReadInt(sotp::wire::kCityID);
  if (n.city_id == 0) n.city_id = CityCodeOf(n.to_city);
  n.message = m.ReadText(sotp::wire::kMsg);
  n.phone = m.ReadText(sotp::wire::kTel);
  // A city id that is still 0 after the name lookup means the destination is unknown, and the
  // publish is refused as incomplete.
  if (n.message.empty() || n.phone.empty() || n.city_id == 0) {
    Reply(c, m, sotp::kResultError, MessageParam("信息不完整"));
    return;
  }
  for (const std::string* text : {&n.message, &n.phone, &n.to_city, &n.from_city}) {
    if (!FitsStoredText(*text, config_.protocol)) {
      Reply(c, m, sotp::kResultTextTooLong, MessageParam(kTextTooLongText));
      return;
    }
  }
  n.sent_ms = now;
  n.send_time = FormatSendTime(now);
  store_.AddNotice(n);
  ++pace.today;
  pace.last_ms = now;
  zavParameterMap p;
  p.Insert(zavParameter::Int(sotp::wire::kGlobalID, static_cast<int32_t>(n.global_id)));
  Reply(c, m, sotp::kResultOk, p);
  // The reply with the id goes out before the notice is pushed to watching sessions and the bus.
  PushLive(n);
}

}  // namespace freightd

#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <random>
#include <tuple>

#include "bus/bus_messages.h"
#include "crash_reports.h"
#include "deployment/settings.h"
#include "reply_params.h"
#include "search_query.h"
#include "service_impl.h"
#include "sotp/parameter.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"
#include "stored_text.h"

namespace freightd {
namespace {

using sotp::zavParameter;
using sotp::zavParameterMap;
using Clock = std::chrono::steady_clock;

constexpr char kSearchTooSoonText[] = "搜索太频繁，请稍后再试";

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t LocalMidnightMs() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

std::string RandomHex(size_t bytes) {
  static thread_local std::random_device random;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    const unsigned v = random() & 0xFF;
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

}  // namespace

bool MatchesKeywords(const std::string& text, const std::vector<std::string>& any_of,
                     const std::vector<std::string>& all_of) {
  for (const auto& word : all_of)
    if (text.find(word) == std::string::npos) return false;
  if (any_of.empty()) return true;
  for (const auto& word : any_of)
    if (text.find(word) != std::string::npos) return true;
  return false;
}

FreightService::Impl::Impl(ServiceConfig config) : config_(std::move(config)) {
  key_ = deployment::Current().transport_key;
}

FreightService::Impl::~Impl() {
  Stop();
}

ListeningPorts FreightService::Impl::Start() {
  std::filesystem::create_directories(config_.data_dir);
  guesses_ = std::make_unique<GuessBrake>(config_.protocol.guess_delays);
  dummy_password_ = {{}, HashPassword(RandomHex(16), config_.protocol.password_cost)};
  store_ = OpenStorage(config_.store, config_.data_dir, config_.limits.wal);
  if (store_->Empty()) {
    publishers_ = SeedDemoData(*store_, config_.seed, config_.notices_per_city, config_.protocol.password_cost);
  } else {
    publishers_ = PublisherIds(*store_);
  }

  const auto address = asio::ip::make_address(config_.listen_address);
  tcp_ = std::make_unique<TcpListener>(
      io_, config_.limits.connections, key_,
      [this](const std::shared_ptr<Connection>& c, const std::string& plaintext) {
        HandleMessage(c, plaintext);
      },
      [this](Connection& c) {
        if (!c.session_id.empty()) EndSession(c.session_id);
      });
  ports.tcp = tcp_->Listen(asio::ip::tcp::endpoint(address, config_.port));
  registry_ = std::make_unique<SessionRegistry>(
      *store_, config_.node_name.empty() ? DefaultNodeName(ports.tcp) : config_.node_name, NowMs);
  registry_->Join();
  // Reports an earlier version kept as files join those of every node in the store.
  const auto report_files = config_.data_dir / "reports";
  try {
    MoveReportFilesToStore(report_files, *store_, registry_->node());
  } catch (const std::exception& e) {
    std::cerr << "freightd: the crash reports in " << report_files.string() << " stay there: " << e.what()
              << "\n";
  }

  asio::ip::udp::endpoint echo_endpoint(address, config_.echo_port);
  echo_.open(echo_endpoint.protocol());
  echo_.bind(echo_endpoint);
  ports.udp = echo_.local_endpoint().port();

  if (!config_.bus_url.empty()) {
    // The bus calls back on its own thread: the message is handled on the event loop.
    bus_ = std::make_unique<NatsBus>(
        config_.bus_url, [this](const std::string& subject, const std::string& data) {
          asio::post(io_, [this, subject, data] { DeliverFromBus(subject, data); });
        });
  }

  StartHttp();
  StartAdmin();

  tcp_->Start();
  ReceiveEcho();
  ScheduleHeartbeat();
  ScheduleReportRetention();
  SimulationPlan plan;
  plan.rate = config_.simulate_rate;
  plan.city = config_.simulate_city ? FindDemoCity(std::to_string(config_.simulate_city)) : nullptr;
  plan.after = std::chrono::seconds(config_.simulate_after_s);
  plan.lasting = std::chrono::seconds(config_.simulate_for_s);
  demo_ = std::make_unique<DemoTraffic>(io_, *store_, plan, config_.seed, publishers_, NowMs,
                                        [this](const Notice& n) { PushLive(n); });
  demo_->Start();
  loop_ = std::thread([this] {
    for (;;) {
      try {
        io_.run();
        return;
      } catch (const std::exception& e) {
        std::cerr << "freightd: " << e.what() << "\n";  // one bad handler must not stop the service
      }
    }
  });
  started_ = true;
  return ports;
}

void FreightService::Impl::Stop() {
  if (!started_) return;
  started_ = false;
  // Every connection is closed on the loop before it stops, so clients see the service go.
  std::promise<void> closed;
  asio::post(io_, [this, &closed] {
    asio::error_code ignored;
    echo_.close(ignored);
    demo_->Stop();
    heartbeat_timer_.cancel();
    retention_timer_.cancel();
    registry_->Leave();
    tcp_->Stop();
    closed.set_value();
  });
  closed.get_future().wait_for(std::chrono::seconds(5));
  if (http_) http_->stop();
  if (admin_) admin_->stop();
  if (http_thread_.joinable()) http_thread_.join();
  if (admin_thread_.joinable()) admin_thread_.join();
  bus_.reset();  // no more messages posted to the loop
  hashing_.join();  // a password being checked finishes; its answer is dropped with the loop
  io_.stop();
  if (loop_.joinable()) loop_.join();
  std::error_code ignored;
  std::filesystem::remove(config_.data_dir / "admin.port", ignored);
}

void FreightService::Impl::RequestStop() {
  std::lock_guard lock(stop_mutex_);
  stop_requested_ = true;
  stop_cv_.notify_all();
}

void FreightService::Impl::Wait() {
  std::unique_lock lock(stop_mutex_);
  stop_cv_.wait(lock, [this] { return stop_requested_; });
}

// ---- Session upkeep ------------------------------------------------------------------------

void FreightService::Impl::ScheduleHeartbeat() {
  heartbeat_timer_.expires_after(SessionRegistry::kHeartbeatInterval);
  heartbeat_timer_.async_wait([this](asio::error_code error) {
    if (error) return;
    registry_->Heartbeat();
    ScheduleHeartbeat();
  });
}

void FreightService::Impl::ScheduleReportRetention() {
  const int deleted = DeleteExpiredReports(*store_, NowMs(), config_.limits.reports.retention_days);
  if (deleted > 0) std::cerr << "freightd: " << deleted << " crash reports past their retention deleted\n";
  retention_timer_.expires_after(std::chrono::hours(24));
  retention_timer_.async_wait([this](asio::error_code error) {
    if (!error) ScheduleReportRetention();
  });
}

// ---- UDP echo ------------------------------------------------------------------------------

void FreightService::Impl::ReceiveEcho() {
  echo_.async_receive_from(
      asio::buffer(echo_buffer_), echo_peer_, [this](asio::error_code error, size_t length) {
        if (error == asio::error::operation_aborted) return;
        // A probe: 02 00 01, 00 00 00 04, the sender's tick (4 bytes), 03.
        if (!error && length == 12 && echo_buffer_[0] == 0x02 && echo_buffer_[1] == 0x00 &&
            echo_buffer_[2] == 0x01 && echo_buffer_[11] == 0x03) {
          auto answer = std::make_shared<std::array<uint8_t, 14>>();
          *answer = {0x02,
                     0x00,
                     0x01,
                     0x00,
                     0x00,
                     0x00,
                     0x06,
                     0x00,
                     0x00,
                     echo_buffer_[7],
                     echo_buffer_[8],
                     echo_buffer_[9],
                     echo_buffer_[10],
                     0x03};
          echo_.async_send_to(asio::buffer(*answer), echo_peer_, [answer](asio::error_code, size_t) {});
        }
        ReceiveEcho();
      });
}

// ---- Protocol ------------------------------------------------------------------------------

FreightService::Impl::PublishPace& FreightService::Impl::PaceOf(int32_t user_id) {
  const int64_t midnight = LocalMidnightMs();
  auto it = pace_.find(user_id);
  if (it == pace_.end() || it->second.day_start_ms != midnight) {
    PublishPace pace;
    pace.day_start_ms = midnight;
    pace.today = store_->CountPublishedSince(user_id, midnight);
    pace.last_ms = store_->LastPublishMs(user_id);
    it = pace_.insert_or_assign(user_id, pace).first;
  }
  return it->second;
}

Session* FreightService::Impl::SessionOf(const std::shared_ptr<Connection>& c, const std::string& sid) {
  if (sid.empty() || sid != c->session_id) return nullptr;
  auto it = sessions_.find(sid);
  return it == sessions_.end() ? nullptr : &it->second;
}

void FreightService::Impl::RecordSession(const Session& s) {
  if (auto c = s.connection.lock(); c && s.user_id != 0) tcp_->LoggedIn(*c);
  SessionRow row;
  row.session_id = s.id;
  row.account = s.account;
  row.user_id = s.user_id;
  if (s.watch.active) row.city = s.watch.city_name;
  row.type = s.watch.type;
  row.started_ms = s.started_ms;
  registry_->Save(std::move(row));
}

void FreightService::Impl::LogOut(Session& s) {
  if (s.user_id != 0) registry_->Drop(s.id);
  if (auto c = s.connection.lock()) tcp_->LoggedOut(c);
  s.user_id = 0;
  s.account.clear();
  s.watch = WatchState();
  s.search = SearchState();
}

void FreightService::Impl::EndSession(const std::string& id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  LogOut(it->second);
  sessions_.erase(it);
  session_count_ = sessions_.size();
}

void FreightService::Impl::Reply(const std::shared_ptr<Connection>& c, const sotp::CPPSotp2& m,
                                 int32_t result, const zavParameterMap& params) {
  Send(c, sotp::ComposeCallResponse(result, m.CallIdOf(), m.SignOf(), params));
}

void FreightService::Impl::HandleMessage(const std::shared_ptr<Connection>& c, const std::string& plaintext) {
  sotp::CPPSotp2 m;
  if (!m.Parse(plaintext)) return;  // not a message: dropped
  tcp_->HeardMessage(*c);
  if (m.IsOpenItem()) {
    if (!c->session_id.empty()) EndSession(c->session_id);
    Session s;
    s.id = RandomHex(16);
    s.connection = c;
    s.started_ms = NowMs();
    c->session_id = s.id;
    sessions_[s.id] = std::move(s);
    session_count_ = sessions_.size();
    Send(c, m.ComposeSessionReply(sotp::kResultOk, c->session_id));
    return;
  }
  if (m.IsActiveItem()) {
    const bool known = SessionOf(c, m.SessionIdOf()) != nullptr;
    Send(c, m.ComposeSessionReply(known ? sotp::kResultOk : sotp::kResultSessionUnknown, m.SessionIdOf()));
    return;
  }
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

void FreightService::Impl::HandleCall(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m) {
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
      Publish(c, s, m);
      return;
    case sotp::kSignUserInfo: {
      auto account = store_->AccountById(m.ReadInt(sotp::wire::kUserID));
      if (!account) {
        Reply(c, m, sotp::kResultError, MessageParam("用户不存在"));
        return;
      }
      Reply(c, m, sotp::kResultOk, PublicProfileParams(*account));
      return;
    }
    case sotp::kSignInfoPhone: {
      auto notice = store_->NoticeById(m.ReadInt(sotp::wire::kMsgID));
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
      const bool deleted = store_->MarkDeleted(m.ReadInt(sotp::wire::kGlobalID), s.user_id);
      Reply(c, m, deleted ? sotp::kResultOk : sotp::kResultError,
            deleted ? zavParameterMap() : MessageParam("只能删除自己发布的信息"));
      return;
    }
    case sotp::kSignMyNotices: {
      s.search = SearchState();
      s.search.active = true;
      s.search.results = store_->NoticesOf(s.user_id, config_.max_search_results);
      zavParameterMap p;
      p.Insert(zavParameter::Int(sotp::wire::kMsgCount, static_cast<int32_t>(s.search.results.size())));
      Reply(c, m, sotp::kResultOk, p);
      SendSearchPage(c, s, 1);
      return;
    }
    case sotp::kSignExtract: {
      const std::string text = m.ReadText(sotp::wire::kMsg);
      if (!FitsStoredText(text, config_.protocol)) {
        Reply(c, m, sotp::kResultTextTooLong, MessageParam(kTextTooLongText));
        return;
      }
      store_->AddExtract(m.ReadInt(sotp::wire::kGlobalID), s.user_id, text);
      Reply(c, m, sotp::kResultOk);
      return;
    }
    default:
      Reply(c, m, sotp::kResultError, MessageParam("未知的操作"));
  }
}

int32_t FreightService::Impl::CityCodeOf(const std::string& name) const {
  for (const auto& city : DemoCities())
    if (city.name == name) return city.code;
  return 0;
}

void FreightService::Impl::ChangeCity(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m) {
  WatchState w;
  w.active = true;
  w.city_name = m.ReadText(sotp::wire::kCity);
  w.city_id = m.ReadInt(sotp::wire::kCityID);
  if (w.city_id == 0) w.city_id = CityCodeOf(w.city_name);
  w.type = m.ReadInt(sotp::wire::kType);
  w.snapshot = store_->LatestId();
  s.watch = w;
  RecordSession(s);
  zavParameterMap p;
  p.Insert(zavParameter::Int(sotp::wire::kMsgCount, store_->CountCity(w.city_id, w.type, w.snapshot)));
  Reply(c, m, sotp::kResultOk, p);
  SendCityPage(c, s, 1);
}

void FreightService::Impl::SendCityPage(const std::shared_ptr<Connection>& c, const Session& s,
                                        int32_t page) {
  if (page < 1) return;
  const int32_t offset = (page - 1) * sotp::kPageSize;
  const auto notices =
      store_->CityPage(s.watch.city_id, s.watch.type, s.watch.snapshot, offset, sotp::kPageSize);
  for (size_t i = 0; i < notices.size(); ++i)
    Send(c, sotp::ComposePush(sotp::kSignNotice, NoticeParams(notices[i], offset + static_cast<int32_t>(i))));
}

void FreightService::Impl::Search(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m,
                                  bool super) {
  const ProtocolLimits& limits = config_.protocol;
  const auto now = Clock::now();
  if (s.last_search && now - *s.last_search < limits.min_search_interval) {
    Reply(c, m, sotp::kResultSearchTooSoon, MessageParam(kSearchTooSoonText));
    return;
  }
  auto account = store_->AccountById(s.user_id);
  if (!account) {
    Reply(c, m, sotp::kResultError, MessageParam("请先登录"));
    return;
  }
  const ParsedSearch parsed = ParseSearch(
      m.ReadText(sotp::wire::kFromCity), m.ReadText(sotp::wire::kKeyWord1),
      super ? std::string() : m.ReadText(sotp::wire::kKeyWord2),
      {limits.max_search_cities, limits.max_search_keywords}, {account->user_type, account->city});
  if (parsed.refusal != SearchRefusal::kNone) {
    // The running search stays as it was: a refused one has no results to replace them.
    const int32_t code = parsed.refusal == SearchRefusal::kTooLarge ? sotp::kResultSearchTooLarge
                                                                     : sotp::kResultOutOfScope;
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
  if (parsed.query.every_city || !q.cities.empty()) {
    NoticeSearch search{q.cities, q.type, q.any_of, q.all_of, limits.search_scan_window, config_.max_search_results};
    q.results = store_->SearchNotices(search);
  } else {
    q.live = false;  // only cities the service does not know: nothing now, nothing later
  }
  s.search = std::move(q);
  zavParameterMap p;
  p.Insert(zavParameter::Int(sotp::wire::kMsgCount, static_cast<int32_t>(s.search.results.size())));
  Reply(c, m, sotp::kResultOk, p);
  SendSearchPage(c, s, 1);
}

void FreightService::Impl::SendSearchPage(const std::shared_ptr<Connection>& c, const Session& s,
                                          int32_t page) {
  if (page < 1) return;
  const size_t offset = static_cast<size_t>(page - 1) * sotp::kPageSize;
  for (size_t i = offset; i < s.search.results.size() && i < offset + sotp::kPageSize; ++i) {
    if (auto notice = store_->NoticeById(s.search.results[i]))
      Send(c, sotp::ComposePush(sotp::kSignSearchNotice, NoticeParams(*notice, static_cast<int32_t>(i))));
  }
}

void FreightService::Impl::Publish(const std::shared_ptr<Connection>& c, Session& s, sotp::CPPSotp2& m) {
  auto account = store_->AccountById(s.user_id);
  if (!account) {
    Reply(c, m, sotp::kResultError, MessageParam("请先登录"));
    return;
  }
  if (account->test_user) {
    Reply(c, m, sotp::kPublishTestUser);
    return;
  }
  const int64_t now = NowMs();
  PublishPace& pace = PaceOf(account->user_id);
  if (pace.today >= account->daily_limit) {
    Reply(c, m, sotp::kPublishDailyLimit);
    return;
  }
  const auto last = pace.last_ms;
  if (account->send_interval > 0 && last &&
      now - *last < static_cast<int64_t>(account->send_interval) * 1000) {
    Reply(c, m, sotp::kPublishTooFrequent);
    return;
  }
  Notice n;
  n.type = m.ReadInt(sotp::wire::kType) == sotp::kNoticeVehicle ? sotp::kNoticeVehicle : sotp::kNoticeFreight;
  n.user_id = account->user_id;
  n.to_city = m.ReadText(sotp::wire::kSendToCity);
  n.from_city = m.ReadText(sotp::wire::kStartCity);
  n.city_id = m.ReadInt(sotp::wire::kCityID);
  if (n.city_id == 0) n.city_id = CityCodeOf(n.to_city);
  n.message = m.ReadText(sotp::wire::kMsg);
  n.phone = m.ReadText(sotp::wire::kTel);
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
  store_->AddNotice(n);
  ++pace.today;
  pace.last_ms = now;
  zavParameterMap p;
  p.Insert(zavParameter::Int(sotp::wire::kGlobalID, static_cast<int32_t>(n.global_id)));
  Reply(c, m, sotp::kResultOk, p);
  PushLive(n);
}

void FreightService::Impl::PushLive(const Notice& n) {
  // This node's sessions directly, the other nodes' through the bus (which does not echo back):
  // the own sessions are served at once and also while the bus is away.
  DeliverNotice(n);
  if (bus_)
    bus_->Publish(CityNoticeSubject(n.city_id), NoticeBusMessage(n));
}

void FreightService::Impl::DeliverNotice(const Notice& n) {
  // One frame per kind, shared by every recipient: the cipher runs once per notice.
  std::shared_ptr<const std::string> city_push, search_push;
  auto frame_of = [this](int32_t sign, const Notice& notice) {
    return std::make_shared<const std::string>(
        sotp::EncodeFrame(sotp::ComposePush(sign, NoticeParams(notice, 0)), key_));
  };
  // A notice concerns the city it is filed under (its destination's code) and the city it leaves
  // from: the sessions watching either see it arrive.
  const int32_t departure_id = CityCodeOf(n.from_city);
  for (auto& [id, s] : sessions_) {
    if (s.user_id == 0) continue;
    auto c = s.connection.lock();
    if (!c) continue;
    const bool watched =
        s.watch.city_id == n.city_id || (departure_id != 0 && s.watch.city_id == departure_id);
    if (s.watch.active && watched && (s.watch.type == 0 || s.watch.type == n.type)) {
      if (!city_push) city_push = frame_of(sotp::kSignLiveCityNotice, n);
      SendFrame(c, city_push);
    }
    const SearchState& q = s.search;
    if (q.active && q.live && (q.type == 0 || q.type == n.type) &&
        (q.cities.empty() || std::find(q.cities.begin(), q.cities.end(), n.city_id) != q.cities.end()) &&
        MatchesKeywords(n.message, q.any_of, q.all_of)) {
      if (!search_push) search_push = frame_of(sotp::kSignLiveSearchNotice, n);
      SendFrame(c, search_push);
    }
  }
}

// ---- Admin operations ------------------------------------------------------

std::string FreightService::Impl::SessionsText() const {
  // This node's sessions as it holds them (those not logged in too), the other nodes' from the
  // store; by node, then session.
  struct Line {
    std::string node, id, account, city;
  };
  std::vector<Line> lines;
  for (const auto& [id, s] : sessions_) {
    lines.push_back({registry_->node(), id, s.account.empty() ? "-" : s.account,
                     s.watch.active ? s.watch.city_name : "-"});
  }
  for (auto& row : registry_->SessionsOfOtherLiveNodes())
    lines.push_back({row.node, row.session_id, row.account, row.city.empty() ? "-" : row.city});
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return std::tie(a.node, a.id) < std::tie(b.node, b.id); });
  std::string text;
  for (const auto& line : lines) text += line.account + "\t" + line.city + "\t" + line.node + "\n";
  return text;
}

Account FreightService::Impl::DefaultPublisher() const {
  if (!publishers_.empty())
    if (auto a = store_->AccountById(publishers_.front())) return *a;
  return Account();
}

int64_t FreightService::Impl::AdminPublish(const Notice& notice) {
  Notice n = notice;
  if (n.city_id == 0) n.city_id = CityCodeOf(n.to_city);
  if (n.city_id == 0) return 0;
  n.sent_ms = NowMs();
  n.send_time = FormatSendTime(n.sent_ms);
  store_->AddNotice(n);
  PushLive(n);
  return n.global_id;
}

int FreightService::Impl::PushToAccount(const std::string& account, int32_t sign,
                                        const zavParameterMap& params, bool logout) {
  const std::string plaintext = sotp::ComposePush(sign, params);
  // Sessions of other nodes are not known here: the count is this node's.
  if (bus_) bus_->Publish(AccountPushSubject(account, logout), plaintext);
  return DeliverToAccount(account, std::make_shared<const std::string>(sotp::EncodeFrame(plaintext, key_)),
                          logout);
}

int FreightService::Impl::DeliverToAccount(const std::string& account,
                                           const std::shared_ptr<const std::string>& frame, bool logout) {
  int count = 0;
  for (auto& [id, s] : sessions_) {
    if (s.account != account) continue;
    if (auto c = s.connection.lock()) {
      SendFrame(c, frame);
      ++count;
    }
    if (logout) LogOut(s);
  }
  return count;
}

int FreightService::Impl::PushToAll(int32_t sign, const zavParameterMap& params) {
  const std::string plaintext = sotp::ComposePush(sign, params);
  if (bus_) bus_->Publish(EveryoneSubject(), plaintext);
  return DeliverToAll(std::make_shared<const std::string>(sotp::EncodeFrame(plaintext, key_)));
}

int FreightService::Impl::DeliverToAll(const std::shared_ptr<const std::string>& frame) {
  int count = 0;
  for (auto& [id, s] : sessions_) {
    if (s.user_id == 0) continue;
    if (auto c = s.connection.lock()) {
      SendFrame(c, frame);
      ++count;
    }
  }
  return count;
}

void FreightService::Impl::EndOtherSessions(const std::string& account, const std::string& kept_session_id) {
  for (auto& [id, other] : sessions_) {
    if (id == kept_session_id || other.user_id == 0 || other.account != account) continue;
    if (auto oc = other.connection.lock()) Send(oc, sotp::ComposePush(sotp::kSignKicked, {}));
    LogOut(other);
  }
}

void FreightService::Impl::DeliverFromBus(const std::string& subject, const std::string& body) {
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

// ---- Facade --------------------------------------------------------------------------------

FreightService::FreightService(ServiceConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}
FreightService::~FreightService() = default;
ListeningPorts FreightService::Start() {
  return impl_->Start();
}
void FreightService::Stop() {
  impl_->Stop();
}
void FreightService::Wait() {
  impl_->Wait();
}
void FreightService::RequestStop() {
  impl_->RequestStop();
}
ListeningPorts FreightService::Ports() const {
  return impl_->ports;
}
size_t FreightService::SessionCount() const {
  return impl_->SessionCount();
}
size_t FreightService::AcceptsOutOfDescriptors() const {
  return impl_->AcceptsOutOfDescriptors();
}

}  // namespace freightd

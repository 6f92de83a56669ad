#pragma once
// What freightd keeps: accounts, notices, extracts, sessions, crash reports and the demo
// simulation's progress. Two
// engines keep it: a SQLite file in the data folder (the default, nothing to set up) and a
// PostgreSQL database that several nodes can share. Used from the service's event-loop thread
// only; every value reaches the engine as a bound parameter.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sotp/vocabulary.h"
#include "storage/dump_file.h"

namespace freightd {

struct Account {
  int32_t user_id = 0;
  std::string account;
  std::string name, rank, city, town, default_city, create_city;
  std::string phone1, phone2, mobile, net_phone;
  std::string user_type = "000";
  std::string gender, card_id, company, credit_site, yellow_pages, web_site, address, real_name;
  int32_t send_interval = 30;
  std::string vip_id, number, local_keyword;
  bool locked = false;          // login answers 12
  bool test_user = false;       // may not publish (result 1)
  bool single_session = false;  // a second login is refused (result 10)
  std::string refusal;          // non-empty: login answers -1 with this text
  int32_t daily_limit = 50;     // notices per day (result 2 beyond it)
};

// A password as the store keeps it: an encoded Argon2id hash with an empty salt, or an older
// PBKDF2 hash with its salt.
struct StoredPassword {
  std::string salt;
  std::string hash;
};

struct Notice {
  int64_t global_id = 0;
  int32_t type = sotp::kNoticeFreight;  // a sotp::NoticeType
  int32_t user_id = 0;
  int32_t city_id = 0;  // area code without its leading zero
  std::string from_city, to_city, message, phone;
  std::string state = "正常";
  std::string send_time;  // "YYYY-MM-DD HH:MM:SS"
  int64_t sent_ms = 0;    // wall clock, milliseconds
};

// A session logged in on one of the nodes sharing the store.
struct SessionRow {
  std::string session_id;
  std::string node;  // the node's stable name
  std::string account;
  int32_t user_id = 0;
  std::string city;  // the watched city; empty while none is watched
  int32_t type = 0;  // the watched type, 0 = both
  int64_t started_ms = 0;

  friend bool operator==(const SessionRow&, const SessionRow&) = default;
};

// A crash report a client uploaded: the dump and the text fields that came with it.
struct CrashReport {
  int64_t id = 0;  // given by the store, in the order reports arrive
  int64_t received_ms = 0;
  std::string node;       // the node that received it
  std::string file_name;  // the uploaded file's name, made plain
  std::string fields;     // "name=value" lines
  std::string dump;       // the bytes, as uploaded
};

// A crash report whose dump waits in a file (`report.dump` unused).
struct SpooledReport {
  CrashReport report;
  DumpFile dump;
};

// A stored report without its dump: what a listing shows.
struct CrashReportEntry {
  int64_t id = 0;
  int64_t received_ms = 0;
  std::string node, file_name, fields;
  int64_t dump_size = 0;

  friend bool operator==(const CrashReportEntry&, const CrashReportEntry&) = default;
};

// What a search looks for in the store; the service bounds every count before it gets here.
struct NoticeSearch {
  std::vector<int32_t> cities;  // empty: every city
  int32_t type = 0;             // 0: both
  std::vector<std::string> any_of, all_of;
  size_t scan = 0;
  size_t limit = 0;
};

// The state a deleted notice is left in (it stays stored, its owner's lists show it so).
inline constexpr const char* kDeletedState = "已删除";

class Storage {
 public:
  virtual ~Storage() = default;

  virtual bool Empty() const = 0;  // no account yet: a fresh store
  // One transaction around a batch of writes.
  virtual void Begin() = 0;
  virtual void Commit() = 0;

  // `password` is the stored form of the password (see password_hash.h), never the password.
  virtual int32_t AddAccount(const Account& account, const std::string& password) = 0;
  virtual std::optional<Account> FindAccount(const std::string& name) const = 0;
  virtual std::optional<Account> AccountById(int32_t user_id) const = 0;
  // The stored form of the account's password; nullopt for an unknown account.
  virtual std::optional<StoredPassword> PasswordOf(const std::string& name) const = 0;
  virtual void SetPassword(const std::string& name, const std::string& password) = 0;

  virtual int64_t AddNotice(Notice& notice) = 0;  // sets global_id
  virtual std::optional<Notice> NoticeById(int64_t global_id) const = 0;
  // False when the notice does not exist or belongs to someone else.
  virtual bool MarkDeleted(int64_t global_id, int32_t owner) = 0;
  virtual void AddExtract(int64_t global_id, int32_t user_id, const std::string& text) = 0;

  // The city feed: notices of a city (and type, 0 = both) up to a snapshot id, newest first.
  virtual int32_t CountCity(int32_t city_id, int32_t type, int64_t up_to) const = 0;
  virtual std::vector<Notice> CityPage(int32_t city_id, int32_t type, int64_t up_to, int32_t offset,
                                       int32_t count) const = 0;
  // The ids of a search's matches, newest first: notices of the cities (all when empty) and type
  // among the `scan` newest of them, whose message holds a word of `any_of` (or none is given)
  // and every word of `all_of`; at most `limit`. One query, the words matched inside it.
  virtual std::vector<int64_t> SearchNotices(const NoticeSearch& search) const = 0;
  virtual std::vector<int64_t> NoticesOf(int32_t user_id, size_t limit) const = 0;
  virtual int64_t LatestId() const = 0;
  // How many live notices the demo simulation has made in this store so far.
  virtual int64_t SimulatedCount() const = 0;
  virtual void SetSimulatedCount(int64_t count) = 0;
  // Notices the user published since the given wall-clock millisecond.
  virtual int32_t CountPublishedSince(int32_t user_id, int64_t since_ms) const = 0;
  virtual std::optional<int64_t> LastPublishMs(int32_t user_id) const = 0;

  // Sessions of the nodes sharing the store. A node's sessions count only while the node has
  // said it is alive since a given moment (its heartbeat), so a node that died leaves no
  // sessions behind in the listings.
  virtual void SaveSession(const SessionRow& row) = 0;  // added, or replaced by its session id
  virtual void DropSession(const std::string& session_id) = 0;
  virtual void NodeSeen(const std::string& node, int64_t now_ms) = 0;
  // Removes the node's sessions and heartbeat: a node starting or stopping under this name.
  virtual void ForgetNode(const std::string& node) = 0;
  // Sessions of the nodes seen since `seen_since_ms`, by node and session id.
  virtual std::vector<SessionRow> SessionsOfLiveNodes(int64_t seen_since_ms) const = 0;
  // True when the user has a session other than `except_session_id` on a node seen since then.
  virtual bool LoggedInOnLiveNode(int32_t user_id, int64_t seen_since_ms,
                                  const std::string& except_session_id) const = 0;

  // Crash reports of every node sharing the store.
  virtual int64_t AddReport(const CrashReport& report) = 0;  // returns the report's id
  // As AddReport, with the dump read from its file in chunks.
  virtual int64_t AddReportFromFile(const SpooledReport& report) = 0;
  virtual std::vector<CrashReportEntry> Reports() const = 0;  // oldest first
  virtual std::optional<CrashReport> ReportById(int64_t id) const = 0;
  virtual bool DeleteReport(int64_t id) = 0;  // false when there is no such report
  // Deletes the reports received before the wall-clock millisecond; returns how many.
  virtual int DeleteReportsBefore(int64_t received_before_ms) = 0;
};

}  // namespace freightd

/*
 * Keeps the service's data in one SQLite database: accounts, notices, extracts, node heartbeats,
 * session rows, crash reports and a simulation counter. The constructor opens the file in WAL
 * mode, creates any missing tables and indexes, and starts a thread that checkpoints the log
 * through its own connection. The destructor stops that thread before closing. Each method
 * prepares its statement through the scoped Statement wrapper, which throws on SQL errors and
 * finalizes on every exit. The main connection is opened without SQLite's mutex, so its methods
 * must not run on two threads at once.
 */
#include "storage/notice_store.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace freightd {
namespace {

// One statement, finalized when it goes out of scope.
class Statement {
 public:
  // Preparation failure throws with the connection's message. Only the first statement of `sql` is
  // prepared, because the unparsed tail is discarded.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string bound here may be
  // destroyed before Step.
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const std::string& v) {
    sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // Returns true while rows remain and false when the statement is done. Every other code throws,
  // including SQLITE_BUSY once the busy timeout has run out.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
  }
  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    // Reading the column as a blob returns its raw bytes whether it was stored as text or blob. A
    // NULL column gives an empty string.
    const auto* p = sqlite3_column_blob(stmt_, col);
    return p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, col)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// ReadAccount reads these columns by position, so a column added here must be read at the same
// place there.
constexpr const char* kAccountColumns =
    "user_id, account, name, rank, city, town, default_city, create_city, phone1, phone2, mobile, net_phone, "
    "user_type, gender, card_id, company, credit_site, yellow_pages, web_site, address, real_name, "
    "send_interval, vip_id, number, local_keyword, locked, test_user, single_session, refusal, daily_limit";

Account ReadAccount(const Statement& s) {
  Account a;
  int c = 0;
  a.user_id = static_cast<int32_t>(s.Int(c++));
  // The twenty text columns after user_id are read at indices 1 to 20, in this order.
  for (std::string* field : {&a.account,      &a.name,         &a.rank,     &a.city,    &a.town,
                             &a.default_city, &a.create_city,  &a.phone1,   &a.phone2,  &a.mobile,
                             &a.net_phone,    &a.user_type,    &a.gender,   &a.card_id, &a.company,
                             &a.credit_site,  &a.yellow_pages, &a.web_site, &a.address, &a.real_name}) {
    *field = s.Text(c++);
  }
  a.send_interval = static_cast<int32_t>(s.Int(c++));
  a.vip_id = s.Text(c++);
  a.number = s.Text(c++);
  a.local_keyword = s.Text(c++);
  // The flags are stored as integers, and any nonzero value reads as true.
  a.locked = s.Int(c++) != 0;
  a.test_user = s.Int(c++) != 0;
  a.single_session = s.Int(c++) != 0;
  a.refusal = s.Text(c++);
  a.daily_limit = static_cast<int32_t>(s.Int(c++));
  return a;
}

// ReadNotice reads these columns at indices 0 to 10 in this order.
constexpr const char* kNoticeColumns =
    "global_id, type, user_id, city_id, from_city, to_city, message, phone, state, send_time, sent_ms";

// The "s." prefix is needed because the session queries join sessions with node_heartbeats.
constexpr const char* kSessionColumns =
    "s.session_id, s.node, s.account, s.user_id, s.city, s.type, s.started_ms";

SessionRow ReadSession(const Statement& s) {
  SessionRow r;
  r.session_id = s.Text(0);
  r.node = s.Text(1);
  r.account = s.Text(2);
  r.user_id = static_cast<int32_t>(s.Int(3));
  r.city = s.Text(4);
  r.type = static_cast<int32_t>(s.Int(5));
  r.started_ms = s.Int(6);
  return r;
}

Notice ReadNotice(const Statement& s) {
  Notice n;
  n.global_id = s.Int(0);
  n.type = static_cast<int32_t>(s.Int(1));
  n.user_id = static_cast<int32_t>(s.Int(2));
  n.city_id = static_cast<int32_t>(s.Int(3));
  n.from_city = s.Text(4);
  n.to_city = s.Text(5);
  n.message = s.Text(6);
  n.phone = s.Text(7);
  n.state = s.Text(8);
  n.send_time = s.Text(9);
  n.sent_ms = s.Int(10);
  return n;
}

}  // namespace

// Formats in the server's local time zone, to the second, and drops the milliseconds. The 32-byte
// buffer holds the 19 characters of this format.
std::string FormatSendTime(int64_t unix_ms) {
  const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

NoticeStore::NoticeStore(const std::filesystem::path& file, const WalLimits& wal) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open can still allocate a handle that holds the error message, so the message is
    // read before sqlite3_close. A null handle means allocation itself failed.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + file.string() + ": " + message);
  }
  // WAL lets the checkpoint thread's connection work beside this one. With synchronous=NORMAL,
  // commits in WAL mode do not sync the disk each time.
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
  // A commit past this many pages of log folds them back itself: a safety net for a burst the
  // checkpoint thread has not caught up with.
  Exec(("PRAGMA wal_autocheckpoint=" + std::to_string(wal.autocheckpoint_pages)).c_str());
  Exec(("PRAGMA journal_size_limit=" + std::to_string(wal.journal_size_limit_bytes)).c_str());
  // While the log is emptied writers wait a moment instead of failing.
  sqlite3_busy_timeout(db_, 5000);
  Exec(
      "CREATE TABLE IF NOT EXISTS accounts (user_id INTEGER PRIMARY KEY, account TEXT UNIQUE NOT NULL, "
      "salt BLOB NOT NULL, hash BLOB NOT NULL, name TEXT, rank TEXT, city TEXT, town TEXT, default_city "
      "TEXT, "
      "create_city TEXT, phone1 TEXT, phone2 TEXT, mobile TEXT, net_phone TEXT, user_type TEXT, gender TEXT, "
      "card_id TEXT, company TEXT, credit_site TEXT, yellow_pages TEXT, web_site TEXT, address TEXT, "
      "real_name TEXT, send_interval INTEGER, vip_id TEXT, number TEXT, local_keyword TEXT, locked INTEGER, "
      "test_user INTEGER, single_session INTEGER, refusal TEXT, daily_limit INTEGER)");
  Exec(
      "CREATE TABLE IF NOT EXISTS notices (global_id INTEGER PRIMARY KEY, type INTEGER, user_id INTEGER, "
      "city_id INTEGER, from_city TEXT, to_city TEXT, message TEXT, phone TEXT, state TEXT, send_time TEXT, "
      "sent_ms INTEGER)");
  // notices_city serves CountCity and CityPage, which filter on city_id and range or order on
  // global_id.
  Exec("CREATE INDEX IF NOT EXISTS notices_city ON notices(city_id, global_id)");
  // notices_user serves NoticesOf, which filters by user and orders by global_id.
  Exec("CREATE INDEX IF NOT EXISTS notices_user ON notices(user_id, global_id)");
  // The publishing pace of a user: notices since a moment, and the latest.
  Exec("CREATE INDEX IF NOT EXISTS notices_user_sent ON notices(user_id, sent_ms)");
  Exec(
      "CREATE TABLE IF NOT EXISTS extracts (id INTEGER PRIMARY KEY, global_id INTEGER, user_id INTEGER, "
      "message TEXT, created_ms INTEGER)");
  // The CHECK limits the table to the single row with id 1, which SetSimulatedCount replaces.
  Exec(
      "CREATE TABLE IF NOT EXISTS simulation (id INTEGER PRIMARY KEY CHECK (id = 1), made INTEGER NOT NULL)");
  Exec("CREATE TABLE IF NOT EXISTS node_heartbeats (node TEXT PRIMARY KEY, seen_ms INTEGER NOT NULL)");
  Exec(
      "CREATE TABLE IF NOT EXISTS sessions (session_id TEXT PRIMARY KEY, node TEXT NOT NULL, account TEXT, "
      "user_id INTEGER, city TEXT, type INTEGER, started_ms INTEGER)");
  // sessions_user serves the per-user lookup of LoggedInOnLiveNode. sessions_node serves
  // ForgetNode's delete and the join on node.
  Exec("CREATE INDEX IF NOT EXISTS sessions_user ON sessions(user_id)");
  Exec("CREATE INDEX IF NOT EXISTS sessions_node ON sessions(node)");
  Exec(
      "CREATE TABLE IF NOT EXISTS crash_reports (id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, "
      "node TEXT NOT NULL, file_name TEXT NOT NULL, fields TEXT NOT NULL, dump BLOB NOT NULL)");
  // The lambda copies file and wal, so the thread does not depend on the constructor's arguments
  // outliving it.
  checkpointer_ = std::thread([this, file, wal] { CheckpointLoop(file, wal); });
}

// stopping_ is set under the mutex before the notify, so the checkpoint thread cannot miss the
// wake between checking its predicate and waiting. The thread is joined before the main connection
// closes.
NoticeStore::~NoticeStore() {
  {
    std::lock_guard lock(checkpoint_mutex_);
    stopping_ = true;
  }
  checkpoint_wake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  sqlite3_close(db_);
}

// Opens its own connection without SQLITE_OPEN_CREATE, since the constructor has already made the
// file. If the open fails, the thread simply ends and only wal_autocheckpoint folds the log back.
void NoticeStore::CheckpointLoop(std::filesystem::path file, WalLimits wal) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  // With a short busy timeout, a checkpoint that cannot get its locks gives up soon and waits for
  // the next interval.
  sqlite3_busy_timeout(db, 100);
  sqlite3_exec(db, ("PRAGMA journal_size_limit=" + std::to_string(wal.journal_size_limit_bytes)).c_str(),
               nullptr, nullptr, nullptr);
  // Emptying the log keeps writers out while it runs: the frames are moved beforehand without
  // keeping anyone out, so that little is left to move then.
  auto empty_log = [db] {
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  };
  auto last_emptied = std::chrono::steady_clock::now();
  std::unique_lock lock(checkpoint_mutex_);
  // wait_for returns true only once stopping_ is set, and each timeout of checkpoint_interval runs
  // one checkpoint. The mutex is released while SQLite works, so the destructor can set stopping_
  // without waiting for a checkpoint to finish.
  while (!checkpoint_wake_.wait_for(lock, wal.checkpoint_interval, [this] { return stopping_; })) {
    lock.unlock();
    // Truncation runs at most once per truncate_interval. In between, only passive checkpoints
    // run, and those never block writers.
    if (std::chrono::steady_clock::now() - last_emptied >= wal.truncate_interval) {
      empty_log();
      last_emptied = std::chrono::steady_clock::now();
    } else {
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    lock.lock();
  }
  lock.unlock();
  // One last emptying at stop folds the log back before the connection closes.
  empty_log();
  sqlite3_close(db);
}

// sqlite3_exec runs every statement in `sql`. Its error text is allocated by SQLite and is freed
// here before the throw.
void NoticeStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("SQL error: " + message);
  }
}

// Begin and Commit bracket writes into one transaction. A BEGIN while a transaction is already
// open fails and throws.
void NoticeStore::Begin() {
  Exec("BEGIN");
}
void NoticeStore::Commit() {
  Exec("COMMIT");
}

// Empty means no accounts, whatever the other tables hold.
bool NoticeStore::Empty() const {
  Statement s(db_, "SELECT COUNT(*) FROM accounts");
  return !s.Step() || s.Int(0) == 0;
}

// Returns the new rowid, which is the user_id because user_id is the INTEGER PRIMARY KEY. A name
// that already exists breaks UNIQUE, and Step throws.
int32_t NoticeStore::AddAccount(const Account& a, const std::string& password) {
  Statement s(
      db_,
      "INSERT INTO accounts (account, salt, hash, name, rank, city, town, default_city, create_city, "
      "phone1, phone2, mobile, net_phone, user_type, gender, card_id, company, credit_site, yellow_pages, "
      "web_site, address, real_name, send_interval, vip_id, number, local_keyword, locked, test_user, "
      "single_session, refusal, daily_limit) VALUES "
      "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  int i = 1;
  s.Bind(1, a.account).BindBlob(2, std::string()).BindBlob(3, password);
  i = 4;
  for (const std::string* field :
       {&a.name, &a.rank, &a.city, &a.town, &a.default_city, &a.create_city, &a.phone1, &a.phone2, &a.mobile,
        &a.net_phone, &a.user_type, &a.gender, &a.card_id, &a.company, &a.credit_site, &a.yellow_pages,
        &a.web_site, &a.address, &a.real_name}) {
    s.Bind(i++, *field);
  }
  // The loop leaves i at 23 (4 plus the 19 fields), so send_interval binds to 23 and daily_limit
  // to 31, the last of the 31 placeholders.
  s.Bind(i, a.send_interval).Bind(i + 1, a.vip_id).Bind(i + 2, a.number).Bind(i + 3, a.local_keyword);
  s.Bind(i + 4, a.locked ? 1 : 0).Bind(i + 5, a.test_user ? 1 : 0).Bind(i + 6, a.single_session ? 1 : 0);
  s.Bind(i + 7, a.refusal).Bind(i + 8, a.daily_limit);
  s.Step();
  return static_cast<int32_t>(sqlite3_last_insert_rowid(db_));
}

// The name is matched exactly, using the column's default BINARY collation, so case matters.
std::optional<Account> NoticeStore::FindAccount(const std::string& name) const {
  Statement s(db_, (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE account = ?").c_str());
  s.Bind(1, name);
  if (!s.Step()) return std::nullopt;
  return ReadAccount(s);
}

std::optional<Account> NoticeStore::AccountById(int32_t user_id) const {
  Statement s(db_, (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE user_id = ?").c_str());
  s.Bind(1, user_id);
  if (!s.Step()) return std::nullopt;
  return ReadAccount(s);
}

// Salt and hash are read only here, apart from Account, so account lookups never carry them.
std::optional<StoredPassword> NoticeStore::PasswordOf(const std::string& name) const {
  Statement s(db_, "SELECT salt, hash FROM accounts WHERE account = ?");
  s.Bind(1, name);
  if (!s.Step()) return std::nullopt;
  return StoredPassword{s.Text(0), s.Text(1)};
}

void NoticeStore::SetPassword(const std::string& name, const std::string& password) {
  Statement s(db_, "UPDATE accounts SET salt = ?, hash = ? WHERE account = ?");
  s.BindBlob(1, std::string()).BindBlob(2, password).Bind(3, name);
  s.Step();
}

// Writes the new rowid back into n.global_id, so the caller's notice carries its id.
int64_t NoticeStore::AddNotice(Notice& n) {
  Statement s(db_,
              "INSERT INTO notices (type, user_id, city_id, from_city, to_city, message, phone, state, "
              "send_time, sent_ms) VALUES (?,?,?,?,?,?,?,?,?,?)");
  s.Bind(1, n.type).Bind(2, n.user_id).Bind(3, n.city_id).Bind(4, n.from_city).Bind(5, n.to_city);
  s.Bind(6, n.message).Bind(7, n.phone).Bind(8, n.state).Bind(9, n.send_time).Bind(10, n.sent_ms);
  s.Step();
  n.global_id = sqlite3_last_insert_rowid(db_);
  return n.global_id;
}

std::optional<Notice> NoticeStore::NoticeById(int64_t global_id) const {
  Statement s(db_, (std::string("SELECT ") + kNoticeColumns + " FROM notices WHERE global_id = ?").c_str());
  s.Bind(1, global_id);
  if (!s.Step()) return std::nullopt;
  return ReadNotice(s);
}

// Only the owner's row has its state changed, and the row itself stays. Returns false when the id
// is unknown or belongs to another user, because sqlite3_changes counts the rows of this
// connection's latest statement.
bool NoticeStore::MarkDeleted(int64_t global_id, int32_t owner) {
  Statement s(db_, "UPDATE notices SET state = ? WHERE global_id = ? AND user_id = ?");
  s.Bind(1, std::string(kDeletedState)).Bind(2, global_id).Bind(3, owner);
  s.Step();
  return sqlite3_changes(db_) > 0;
}

// created_ms comes from the wall clock in whole seconds times 1000.
void NoticeStore::AddExtract(int64_t global_id, int32_t user_id, const std::string& text) {
  Statement s(db_, "INSERT INTO extracts (global_id, user_id, message, created_ms) VALUES (?,?,?,?)");
  s.Bind(1, global_id)
      .Bind(2, user_id)
      .Bind(3, text)
      .Bind(4, static_cast<int64_t>(std::time(nullptr)) * 1000);
  s.Step();
}

// A type of 0 counts every type, which is why the type is bound twice. Only ids up to up_to are
// counted, so later notices leave the count unchanged. For example, CountCity(21, 0, 500) counts
// every notice of city 21 with an id of 500 or less.
int32_t NoticeStore::CountCity(int32_t city_id, int32_t type, int64_t up_to) const {
  Statement s(db_,
              "SELECT COUNT(*) FROM notices WHERE city_id = ? AND global_id <= ? AND (? = 0 OR type = ?)");
  s.Bind(1, city_id).Bind(2, up_to).Bind(3, type).Bind(4, type);
  return s.Step() ? static_cast<int32_t>(s.Int(0)) : 0;
}

// Pages the same filtered set as CountCity, newest first. While up_to stays fixed, new notices do
// not shift the pages. For example, offset 20 with count 10 gives the 21st to the 30th newest.
std::vector<Notice> NoticeStore::CityPage(int32_t city_id, int32_t type, int64_t up_to, int32_t offset,
                                          int32_t count) const {
  Statement s(db_, (std::string("SELECT ") + kNoticeColumns +
                    " FROM notices WHERE city_id = ? AND global_id <= ? AND (? = 0 OR type = ?) "
                    "ORDER BY global_id DESC LIMIT ? OFFSET ?")
                       .c_str());
  s.Bind(1, city_id).Bind(2, up_to).Bind(3, type).Bind(4, type).Bind(5, count).Bind(6, offset);
  std::vector<Notice> page;
  while (s.Step()) page.push_back(ReadNotice(s));
  return page;
}

std::vector<int64_t> NoticeStore::SearchNotices(const NoticeSearch& q) const {
  // The statement's text depends on the counts only (bounded by the service); every value is bound.
  auto placeholders = [](size_t count, const char* each, const char* joiner) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += (i == 0 ? "" : joiner) + std::string(each);
    return text;
  };
  // The inner query keeps at most q.scan newest notices of the type and cities, and only those are
  // matched against the words. An older notice is never found, however well it matches. The outer
  // query keeps the newest q.limit matches.
  std::string sql = "SELECT global_id FROM (SELECT global_id, message FROM notices WHERE (? = 0 OR type = ?)";
  if (!q.cities.empty()) sql += " AND city_id IN (" + placeholders(q.cities.size(), "?", ",") + ")";
  // "WHERE 1" lets each word condition start with AND. For example, cities {21, 10}, any_of {a, b}
  // and all_of {c} bind type, type, 21, 10, scan, a, b, c, limit: nine values in the order of the
  // text.
  sql += " ORDER BY global_id DESC LIMIT ?) WHERE 1";
  // instr tests for a byte substring, so a word matches anywhere in the message and case matters.
  if (!q.any_of.empty())
    sql += " AND (" + placeholders(q.any_of.size(), "instr(message, ?) > 0", " OR ") + ")";
  if (!q.all_of.empty()) sql += " AND " + placeholders(q.all_of.size(), "instr(message, ?) > 0", " AND ");
  sql += " ORDER BY global_id DESC LIMIT ?";
  Statement s(db_, sql.c_str());
  int i = 1;
  s.Bind(i++, q.type);  // the type, twice: "? = 0 OR type = ?"
  s.Bind(i++, q.type);
  for (int32_t city : q.cities) s.Bind(i++, city);
  s.Bind(i++, static_cast<int64_t>(q.scan));
  for (const auto& word : q.any_of) s.Bind(i++, word);
  for (const auto& word : q.all_of) s.Bind(i++, word);
  s.Bind(i++, static_cast<int64_t>(q.limit));
  std::vector<int64_t> ids;
  while (s.Step()) ids.push_back(s.Int(0));
  return ids;
}

// Returns at most `limit` ids, newest first, whatever their state, including notices marked
// deleted.
std::vector<int64_t> NoticeStore::NoticesOf(int32_t user_id, size_t limit) const {
  Statement s(db_, "SELECT global_id FROM notices WHERE user_id = ? ORDER BY global_id DESC LIMIT ?");
  s.Bind(1, user_id).Bind(2, static_cast<int64_t>(limit));
  std::vector<int64_t> ids;
  while (s.Step()) ids.push_back(s.Int(0));
  return ids;
}

// COALESCE gives 0 for an empty table, so 0 means no notices yet.
int64_t NoticeStore::LatestId() const {
  Statement s(db_, "SELECT COALESCE(MAX(global_id), 0) FROM notices");
  return s.Step() ? s.Int(0) : 0;
}

// Returns 0 until SetSimulatedCount has stored a count.
int64_t NoticeStore::SimulatedCount() const {
  Statement s(db_, "SELECT made FROM simulation WHERE id = 1");
  return s.Step() ? s.Int(0) : 0;
}

void NoticeStore::SetSimulatedCount(int64_t count) {
  Statement s(db_, "INSERT OR REPLACE INTO simulation (id, made) VALUES (1, ?)");
  s.Bind(1, count);
  s.Step();
}

// since_ms is inclusive. The notices_user_sent index serves this query and LastPublishMs.
int32_t NoticeStore::CountPublishedSince(int32_t user_id, int64_t since_ms) const {
  Statement s(db_, "SELECT COUNT(*) FROM notices WHERE user_id = ? AND sent_ms >= ?");
  s.Bind(1, user_id).Bind(2, since_ms);
  return s.Step() ? static_cast<int32_t>(s.Int(0)) : 0;
}

// Returns nullopt when the user has published nothing.
std::optional<int64_t> NoticeStore::LastPublishMs(int32_t user_id) const {
  Statement s(db_, "SELECT sent_ms FROM notices WHERE user_id = ? ORDER BY sent_ms DESC LIMIT 1");
  s.Bind(1, user_id);
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

// REPLACE keeps one row per session id, so saving a session again overwrites its row.
void NoticeStore::SaveSession(const SessionRow& r) {
  Statement s(db_,
              "INSERT OR REPLACE INTO sessions (session_id, node, account, user_id, city, type, started_ms) "
              "VALUES (?,?,?,?,?,?,?)");
  s.Bind(1, r.session_id).Bind(2, r.node).Bind(3, r.account).Bind(4, r.user_id).Bind(5, r.city);
  s.Bind(6, r.type).Bind(7, r.started_ms);
  s.Step();
}

void NoticeStore::DropSession(const std::string& session_id) {
  Statement s(db_, "DELETE FROM sessions WHERE session_id = ?");
  s.Bind(1, session_id);
  s.Step();
}

void NoticeStore::NodeSeen(const std::string& node, int64_t now_ms) {
  Statement s(db_, "INSERT OR REPLACE INTO node_heartbeats (node, seen_ms) VALUES (?, ?)");
  s.Bind(1, node).Bind(2, now_ms);
  s.Step();
}

// Two separate statements, not one transaction: the sessions go first, then the heartbeat.
void NoticeStore::ForgetNode(const std::string& node) {
  Statement sessions(db_, "DELETE FROM sessions WHERE node = ?");
  sessions.Bind(1, node);
  sessions.Step();
  Statement heartbeat(db_, "DELETE FROM node_heartbeats WHERE node = ?");
  heartbeat.Bind(1, node);
  heartbeat.Step();
}

// The join keeps only the sessions of nodes with a heartbeat at or after seen_since_ms. A node
// without a heartbeat row lists none. Rows are ordered by node, then by session id.
std::vector<SessionRow> NoticeStore::SessionsOfLiveNodes(int64_t seen_since_ms) const {
  Statement s(db_, (std::string("SELECT ") + kSessionColumns +
                    " FROM sessions s JOIN node_heartbeats h ON h.node = s.node WHERE h.seen_ms >= ? "
                    "ORDER BY s.node, s.session_id")
                       .c_str());
  s.Bind(1, seen_since_ms);
  std::vector<SessionRow> rows;
  while (s.Step()) rows.push_back(ReadSession(s));
  return rows;
}

bool NoticeStore::LoggedInOnLiveNode(int32_t user_id, int64_t seen_since_ms,
                                     const std::string& except_session_id) const {
  // except_session_id leaves the asking session out. LIMIT 1 stops at the first match, and Step's
  // result is the answer.
  Statement s(db_,
              "SELECT 1 FROM sessions s JOIN node_heartbeats h ON h.node = s.node "
              "WHERE s.user_id = ? AND s.session_id <> ? AND h.seen_ms >= ? LIMIT 1");
  s.Bind(1, user_id).Bind(2, except_session_id).Bind(3, seen_since_ms);
  return s.Step();
}

// Binds the whole dump at once. AddReportFromFile writes a dump from a file in chunks instead.
int64_t NoticeStore::AddReport(const CrashReport& r) {
  Statement s(db_,
              "INSERT INTO crash_reports (received_ms, node, file_name, fields, dump) VALUES (?,?,?,?,?)");
  s.Bind(1, r.received_ms).Bind(2, r.node).Bind(3, r.file_name).Bind(4, r.fields).BindBlob(5, r.dump);
  s.Step();
  return sqlite3_last_insert_rowid(db_);
}

int64_t NoticeStore::AddReportFromFile(const SpooledReport& spooled) {
  const CrashReport& r = spooled.report;
  const DumpFile& dump = spooled.dump;
  // A row with a dump of zeros, then the dump written over it chunk by chunk: SQLite never holds
  // more than a chunk and its page cache. One savepoint, so that a failure leaves no row.
  Exec("SAVEPOINT add_report");
  try {
    Statement s(db_,
                "INSERT INTO crash_reports (received_ms, node, file_name, fields, dump) "
                "VALUES (?,?,?,?,zeroblob(?))");
    s.Bind(1, r.received_ms).Bind(2, r.node).Bind(3, r.file_name).Bind(4, r.fields).Bind(5, dump.size);
    s.Step();
    const int64_t id = sqlite3_last_insert_rowid(db_);
    sqlite3_blob* opened = nullptr;
    // The flag 1 opens the blob for writing. The zeroblob has already given the dump its final
    // size, because blob writes cannot grow a blob.
    const int open_rc = sqlite3_blob_open(db_, "main", "crash_reports", "dump", id, 1, &opened);
    // The unique_ptr closes the blob when an exception leaves the block. It is released below so
    // that the close's result can be checked.
    std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> blob(opened, sqlite3_blob_close);
    if (open_rc != SQLITE_OK) throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(db_));
    std::string chunk;
    // The loop advances by each chunk's size. For example, a dump of 2.5 MiB is written as 1 MiB,
    // 1 MiB and 0.5 MiB at offsets 0, 1 MiB and 2 MiB.
    for (int64_t at = 0; at < dump.size; at += static_cast<int64_t>(chunk.size())) {
      chunk.resize(static_cast<size_t>(std::min<int64_t>(dump.size - at, kDumpChunkBytes)));
      ReadDump(dump, at, chunk.data(), chunk.size());
      if (sqlite3_blob_write(blob.get(), chunk.data(), static_cast<int>(chunk.size()),
                             static_cast<int>(at)) != SQLITE_OK)
        throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(db_));
    }
    if (sqlite3_blob_close(blob.release()) != SQLITE_OK)
      throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(db_));
    Exec("RELEASE add_report");
    return id;
  } catch (...) {
    // ROLLBACK TO undoes the insert but leaves the savepoint open, so RELEASE is needed to end it
    // before rethrowing.
    Exec("ROLLBACK TO add_report");
    Exec("RELEASE add_report");
    throw;
  }
}

std::vector<CrashReportEntry> NoticeStore::Reports() const {
  Statement s(db_,
              "SELECT id, received_ms, node, file_name, fields, length(dump) FROM crash_reports ORDER BY id");
  std::vector<CrashReportEntry> entries;
  while (s.Step()) entries.push_back({s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4), s.Int(5)});
  return entries;
}

std::optional<CrashReport> NoticeStore::ReportById(int64_t id) const {
  // Reads the whole dump into memory as one string.
  Statement s(db_, "SELECT id, received_ms, node, file_name, fields, dump FROM crash_reports WHERE id = ?");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return CrashReport{s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5)};
}

bool NoticeStore::DeleteReport(int64_t id) {
  Statement s(db_, "DELETE FROM crash_reports WHERE id = ?");
  s.Bind(1, id);
  s.Step();
  // Returns false when no report had that id.
  return sqlite3_changes(db_) > 0;
}

int NoticeStore::DeleteReportsBefore(int64_t received_before_ms) {
  // Deletes the reports received strictly before the given time and returns how many went.
  Statement s(db_, "DELETE FROM crash_reports WHERE received_ms < ?");
  s.Bind(1, received_before_ms);
  s.Step();
  return sqlite3_changes(db_);
}

}  // namespace freightd

// The storage contract, the same for every engine freightd can keep its data in: the SQLite file
// in the data folder and a PostgreSQL database (a throw-away cluster, skipped without PostgreSQL).
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "demo_data.h"
#include "http/crash_reports.h"
#include "password_hash.h"
#include "postgres_cluster.h"
#include "storage/open_storage.h"
#include "storage/postgres_store.h"
#include "support/isolation.h"

namespace {

using freightd::Account;
using freightd::Notice;
using freightd::SessionRow;
using freightd::Storage;

// The cheapest hash libsodium makes: the stores keep whatever stored form they are given.
constexpr freightd::PasswordCost kQuickHash{1, 8192};

// Every hash in these tests is made at the one cheap cost, so that Accepts can check it with that
// same cost.
std::string Hashed(const std::string& password) {
  return freightd::HashPassword(password, kQuickHash);
}

// False when the account has no stored password, as for "nobody", and then CheckPassword is never
// called. Any check result other than kWrong counts as accepted.
bool Accepts(const Storage& store, const std::string& account, const std::string& password) {
  const auto stored = store.PasswordOf(account);
  return stored && freightd::CheckPassword(*stored, password, kQuickHash) != freightd::PasswordCheck::kWrong;
}

// Where one store lives, so that a test can open it again as a restarted node would.
struct Place {
  // Empty for SQLite, where OpenStorage keeps its file in data_dir. For PostgreSQL it is the
  // database's connection URI, and data_dir is still given as the node's data folder.
  std::string location;
  std::filesystem::path data_dir;
};

// The last column of every row the statements give (the step's text, for a query plan).
std::vector<std::string> SqliteRows(const Place& place, const std::string& sql) {
  // Opens the store's SQLite file directly, beside the Storage object, so the tests can read or
  // change the schema the way an older node would have left it.
  sqlite3* db = nullptr;
  sqlite3_open((place.data_dir / freightd::kStoreFileName).c_str(), &db);
  std::vector<std::string> rows;
  // Called once per row of every statement in the text. Only the last column is kept, and a null
  // value is kept as an empty string. Returning 0 lets sqlite3_exec go on with the next row.
  auto collect = [](void* out, int columns, char** values, char**) {
    const char* last = values[columns - 1];
    static_cast<std::vector<std::string>*>(out)->push_back(last ? last : "");
    return 0;
  };
  char* error = nullptr;
  // A failing statement marks the test as failed but does not stop it. The rows gathered before
  // the failure are still returned.
  if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK) ADD_FAILURE() << error;
  sqlite3_free(error);
  sqlite3_close(db);
  return rows;
}

// Keeps only the first column of each row. When the text holds several statements, PQexec returns
// only the result of the last one. For the DROP and DELETE batches that result is PGRES_COMMAND_OK
// with no rows.
std::vector<std::string> PostgresRows(const Place& place, const std::string& sql) {
  PGconn* conn = PQconnectdb(place.location.c_str());
  std::vector<std::string> rows;
  PGresult* result = PQexec(conn, sql.c_str());
  const auto status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) ADD_FAILURE() << PQerrorMessage(conn);
  for (int row = 0; row < PQntuples(result); ++row) rows.emplace_back(PQgetvalue(result, row, 0));
  PQclear(result);
  PQfinish(conn);
  return rows;
}

struct SqliteEngine {
  // An empty location makes OpenStorage pick SQLite, as the StorageLocation test below checks.
  static Place NewPlace() { return {"", testsupport::MakeTempDir("store")}; }
  // Takes the store back to before the publishing-pace index, the session and the report tables.
  static void MakeOlder(const Place& place) {
    // Statements are run in order and each one must succeed, so the store must still hold the
    // index and all three tables.
    SqliteRows(place,
               "DROP INDEX notices_user_sent; DROP TABLE sessions; DROP TABLE node_heartbeats; "
               "DROP TABLE crash_reports");
  }
  // True when a user's notices since a moment are found through an index on both.
  static bool PaceIsIndexed(const Place& place) {
    // SQLite shows a range condition on a column as "sent_ms>?" in the plan step that searches an
    // index. If no step mentions both an index and that range, the count would have to scan the
    // notices.
    for (const auto& step :
         SqliteRows(place,
                    "EXPLAIN QUERY PLAN SELECT COUNT(*) FROM notices WHERE user_id = 1 AND "
                    "sent_ms >= 5"))
      if (step.find("INDEX") != std::string::npos && step.find("sent_ms>?") != std::string::npos) return true;
    return false;
  }
};

struct PostgresEngine {
  static Place NewPlace() {
    auto* cluster = testsupport::PostgresCluster::Shared();
    // No cluster gives an empty location. SetUp then skips the test, because PostgreSQL never has
    // an empty location.
    if (!cluster) return {};
    return {cluster->CreateDatabase(), testsupport::MakeTempDir("store")};
  }
  static void MakeOlder(const Place& place) {
    // Beyond the drops, this also removes every schema row above version 1. The store then reads
    // as version 1 and is upgraded again when it is next opened.
    PostgresRows(place,
                 "DROP INDEX notices_user_sent; DROP TABLE sessions; DROP TABLE node_heartbeats; "
                 "DROP TABLE crash_reports; DELETE FROM freightd_schema WHERE version > 1");
  }
  static bool PaceIsIndexed(const Place& place) {
    // pg_indexes gives each index's CREATE INDEX text, which ends with its column list. Only an
    // index on user_id followed by sent_ms, in that order, passes.
    for (const auto& definition :
         PostgresRows(place, "SELECT indexdef FROM pg_indexes WHERE tablename = 'notices'"))
      if (definition.ends_with("(user_id, sent_ms)")) return true;
    return false;
  }
};

// Each test gets a fresh store of its own. It is a new temporary folder for SQLite, and a new
// database in the shared cluster for PostgreSQL.
template <typename Engine>
class StorageContract : public ::testing::Test {
 protected:
  void SetUp() override {
    place = Engine::NewPlace();
    // The engine type is checked as well, because a SQLite place always has an empty location.
    if (std::is_same_v<Engine, PostgresEngine> && place.location.empty())
      GTEST_SKIP() << "PostgreSQL is not installed (no initdb/postgres under /usr/lib/postgresql/*/bin "
                      "or $FREIGHTD_PG_BINDIR)";
    store = Reopen();
  }
  // Closes the current store before opening the same place again, as a restarted node would.
  // Callers assign the result back to store.
  std::unique_ptr<Storage> Reopen() {
    store.reset();
    return freightd::OpenStorage(place.location, place.data_dir);
  }

  Place place;
  std::unique_ptr<Storage> store;
};

using Engines = ::testing::Types<SqliteEngine, PostgresEngine>;
// Names the typed tests Sqlite and Postgres instead of by their index, which is ignored.
class EngineNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, SqliteEngine> ? "Sqlite" : "Postgres";
  }
};
TYPED_TEST_SUITE(StorageContract, Engines, EngineNames);

// Gives each of the 23 text fields a different value, "字段1" up to "字段23", so that two columns
// swapped in a store show up as a mismatch. The numbers and flags are set away from their
// defaults. test_user stays at its default.
Account FullAccount(const std::string& name) {
  Account a;
  a.account = name;
  int i = 0;
  for (std::string* field :
       {&a.name,      &a.rank,    &a.city,        &a.town,          &a.default_city, &a.create_city,
        &a.phone1,    &a.phone2,  &a.mobile,      &a.net_phone,     &a.user_type,    &a.gender,
        &a.card_id,   &a.company, &a.credit_site, &a.yellow_pages,  &a.web_site,     &a.address,
        &a.real_name, &a.vip_id,  &a.number,      &a.local_keyword, &a.refusal}) {
    *field = "字段" + std::to_string(++i);
  }
  a.send_interval = 45;
  a.locked = true;
  a.single_session = true;
  a.daily_limit = 7;
  return a;
}

// A tuple of references, so that one EXPECT_EQ compares every field. user_id is left out because
// the store assigns it, and the tests check it on its own.
auto Fields(const Account& a) {
  return std::tie(a.account, a.name, a.rank, a.city, a.town, a.default_city, a.create_city, a.phone1,
                  a.phone2, a.mobile, a.net_phone, a.user_type, a.gender, a.card_id, a.company, a.credit_site,
                  a.yellow_pages, a.web_site, a.address, a.real_name, a.send_interval, a.vip_id, a.number,
                  a.local_keyword, a.locked, a.test_user, a.single_session, a.refusal, a.daily_limit);
}

// global_id is included. This works because AddNotice writes the new id back into the notice it is
// given.
auto Fields(const Notice& n) {
  return std::tie(n.global_id, n.type, n.user_id, n.city_id, n.from_city, n.to_city, n.message, n.phone,
                  n.state, n.send_time, n.sent_ms);
}

// state is left at its default. The cities, phone and send_time are the same for every notice, so
// the tests vary only city, type, user, time and text.
Notice MakeNotice(int32_t city, int32_t type, int32_t user, int64_t sent_ms, std::string message = "货") {
  Notice n;
  n.city_id = city;
  n.type = type;
  n.user_id = user;
  n.sent_ms = sent_ms;
  n.from_city = "北京";
  n.to_city = "石家庄";
  n.message = std::move(message);
  n.phone = "13800001111";
  n.send_time = "2026-12-13 08:00:00";
  return n;
}

TYPED_TEST(StorageContract, AccountsKeepEveryFieldAndCheckPasswords) {
  // A freshly opened store holds no accounts.
  EXPECT_TRUE(this->store->Empty());
  // A name made to break a statement built from text is just a name here.
  const Account first = FullAccount("x'); DROP TABLE accounts; --");
  Account second = FullAccount("第二个");
  second.locked = false;
  second.test_user = true;
  // The password holds a single quote, a double quote and a backslash.
  const int32_t first_id = this->store->AddAccount(first, Hashed("密码'\"\\"));
  const int32_t second_id = this->store->AddAccount(second, Hashed("other"));
  EXPECT_NE(first_id, second_id);
  EXPECT_FALSE(this->store->Empty());

  const auto found = this->store->FindAccount(first.account);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->user_id, first_id);
  EXPECT_EQ(Fields(*found), Fields(first));
  const auto by_id = this->store->AccountById(second_id);
  ASSERT_TRUE(by_id);
  EXPECT_EQ(Fields(*by_id), Fields(second));
  // An unknown name or id gives an empty optional rather than an error.
  EXPECT_FALSE(this->store->FindAccount("nobody"));
  EXPECT_FALSE(this->store->AccountById(second_id + 100));

  // The second case is the right password without its last backslash. So the whole password is
  // compared, not just a prefix of it.
  const struct {
    const char* account;
    const char* password;
    bool accepted;
  } cases[] = {
      {"x'); DROP TABLE accounts; --", "密码'\"\\", true},
      {"x'); DROP TABLE accounts; --", "密码'\"", false},
      {"x'); DROP TABLE accounts; --", "other", false},  // another account's password
      {"第二个", "other", true},
      {"第二个", "", false},
      {"nobody", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Accepts(*this->store, c.account, c.password), c.accepted) << c.account << " / " << c.password;

  // The stored form is replaced as given, and kept as bytes.
  const std::string rehashed = Hashed("新密码");
  this->store->SetPassword("第二个", rehashed);
  // PasswordOf returns exactly the bytes given to SetPassword.
  EXPECT_EQ(this->store->PasswordOf("第二个")->hash, rehashed);
  EXPECT_TRUE(Accepts(*this->store, "第二个", "新密码"));
  EXPECT_FALSE(Accepts(*this->store, "第二个", "other"));
  EXPECT_FALSE(this->store->PasswordOf("nobody"));

  // Account names are unique.
  EXPECT_THROW(this->store->AddAccount(FullAccount("第二个"), Hashed("x")), std::runtime_error);
}

TYPED_TEST(StorageContract, CityFeedCountsAndPagesUpToTheSnapshotNewestFirst) {
  // City 10 holds ids[0], 1, 3, 4 and 5, with type 1 on indexes 0, 3 and 5 and type 2 on indexes 1
  // and 4. City 311 holds only ids[2].
  std::vector<int64_t> ids;  // 1..6 in order of adding
  for (const auto& [city, type] :
       std::vector<std::pair<int32_t, int32_t>>{{10, 1}, {10, 2}, {311, 1}, {10, 1}, {10, 2}, {10, 1}}) {
    Notice n = MakeNotice(city, type, 1, 1000);
    ids.push_back(this->store->AddNotice(n));
    // AddNotice both returns the new id and writes it into the notice.
    EXPECT_EQ(n.global_id, ids.back());
  }
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(this->store->LatestId(), ids[5]);

  const struct {
    int32_t city, type;
    int64_t up_to;
    int32_t offset, count;
    int32_t total;
    std::vector<int> page;  // indexes into ids
  } cases[] = {
      {10, 0, ids[5], 0, 10, 5, {5, 4, 3, 1, 0}},
      {10, 1, ids[5], 0, 10, 3, {5, 3, 0}},
      {10, 2, ids[5], 0, 10, 2, {4, 1}},
      {10, 0, ids[3], 0, 10, 3, {3, 1, 0}},  // later notices stay out of an older snapshot
      {10, 0, ids[5], 1, 2, 5, {4, 3}},
      {10, 0, ids[5], 5, 2, 5, {}},
      {311, 0, ids[5], 0, 10, 1, {2}},
      {999, 0, ids[5], 0, 10, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("city " + std::to_string(c.city) + " type " + std::to_string(c.type) + " offset " +
                 std::to_string(c.offset));
    // The count is bounded by up_to alone. It does not depend on offset or count.
    EXPECT_EQ(this->store->CountCity(c.city, c.type, c.up_to), c.total);
    std::vector<int64_t> got, expected;
    for (const auto& n : this->store->CityPage(c.city, c.type, c.up_to, c.offset, c.count))
      got.push_back(n.global_id);
    for (int i : c.page) expected.push_back(ids[i]);
    EXPECT_EQ(got, expected);
  }
}

TYPED_TEST(StorageContract, NoticesKeepTheirTextsAndOnlyTheOwnerDeletes) {
  // Quotes, a backslash and a comment marker must all come back unchanged.
  Notice stored = MakeNotice(10, 2, 4, 1234567890123, "整车5200元，每吨120元 '引号' \"双\" \\ ;--");
  stored.state = "正常";
  this->store->AddNotice(stored);
  const auto read = this->store->NoticeById(stored.global_id);
  ASSERT_TRUE(read);
  EXPECT_EQ(Fields(*read), Fields(stored));
  // The id after the only notice has no notice behind it.
  EXPECT_FALSE(this->store->NoticeById(stored.global_id + 1));

  // Deleting needs both the notice's id and its owner's user id. A mismatch returns false and
  // leaves the state as it was.
  EXPECT_FALSE(this->store->MarkDeleted(stored.global_id, 5));  // someone else's
  EXPECT_EQ(this->store->NoticeById(stored.global_id)->state, "正常");
  EXPECT_FALSE(this->store->MarkDeleted(stored.global_id + 1, 4));  // no such notice
  EXPECT_TRUE(this->store->MarkDeleted(stored.global_id, 4));
  EXPECT_EQ(this->store->NoticeById(stored.global_id)->state, freightd::kDeletedState);
  // Checked only to run without throwing, with a quote in the extract's text.
  this->store->AddExtract(stored.global_id, 5, "摘抄'的内容");
}

TYPED_TEST(StorageContract, SearchesMatchCitiesTypeAndWordsInOneQueryNewestFirst) {
  std::vector<int64_t> ids;
  for (const auto& [city, type, user, text] :
       std::vector<std::tuple<int32_t, int32_t, int32_t, std::string>>{{10, 1, 1, "钢材 整车"},
                                                                       {311, 1, 2, "钢材 零担 50%_"},
                                                                       {21, 2, 1, "冷藏车 '引号'"},
                                                                       {10, 2, 2, "平板车 钢材"},
                                                                       {311, 1, 1, "煤炭 整车"}}) {
    // The indexes are 0 for city 10 "钢材 整车" by user 1, 1 for 311 "钢材 零担 50%_" by user 2, 2 for 21
    // "冷藏车 '引号'" by user 1, 3 for 10 "平板车 钢材" by user 2, and 4 for 311 "煤炭 整车" by user 1.
    Notice n = MakeNotice(city, type, user, 1000, text);
    ids.push_back(this->store->AddNotice(n));
  }
  const struct {
    std::vector<int32_t> cities;
    int32_t type;
    std::vector<std::string> any_of, all_of;
    size_t scan, limit;
    std::vector<int> expected;  // indexes into ids
  } cases[] = {
      {{}, 0, {}, {}, 100, 10, {4, 3, 2, 1, 0}},
      {{}, 1, {}, {}, 100, 10, {4, 1, 0}},
      {{}, 0, {}, {}, 100, 2, {4, 3}},
      {{10, 311}, 0, {}, {}, 100, 10, {4, 3, 1, 0}},
      {{10, 311}, 2, {}, {}, 100, 10, {3}},
      {{999}, 0, {}, {}, 100, 10, {}},
      {{}, 0, {"钢材"}, {}, 100, 10, {3, 1, 0}},
      {{}, 0, {"煤炭", "冷藏"}, {}, 100, 10, {4, 2}},
      {{}, 0, {}, {"钢材", "整车"}, 100, 10, {0}},
      {{}, 0, {"整车", "零担"}, {"钢材"}, 100, 10, {1, 0}},
      {{311}, 1, {"钢材"}, {}, 100, 10, {1}},
      // Words are plain text, never patterns: "%" and "_" and quotes match only themselves.
      {{}, 0, {"%"}, {}, 100, 10, {1}},
      {{}, 0, {"'引号'"}, {}, 100, 10, {2}},
      {{}, 0, {"_%"}, {}, 100, 10, {}},
      // Only the `scan` newest notices are looked at.
      {{}, 0, {"钢材"}, {}, 2, 10, {3}},
  };
  for (const auto& c : cases) {
    std::vector<int64_t> expected;
    for (int i : c.expected) expected.push_back(ids[i]);
    freightd::NoticeSearch search{c.cities, c.type, c.any_of, c.all_of, c.scan, c.limit};
    EXPECT_EQ(this->store->SearchNotices(search), expected)
        << c.cities.size() << " cities, type " << c.type << ", " << c.any_of.size() << "/" << c.all_of.size()
        << " words, scan " << c.scan << ", limit " << c.limit;
  }
  // NoticesOf(user, limit) lists that user's own notices newest first. User 1 owns 0, 2 and 4, and
  // a limit of 2 keeps 4 and 2.
  EXPECT_EQ(this->store->NoticesOf(1, 10), (std::vector<int64_t>{ids[4], ids[2], ids[0]}));
  EXPECT_EQ(this->store->NoticesOf(1, 2), (std::vector<int64_t>{ids[4], ids[2]}));
  EXPECT_TRUE(this->store->NoticesOf(3, 10).empty());
}

TYPED_TEST(StorageContract, PublishingPaceCountsTheUsersOwnNoticesSinceAMoment) {
  // With no notices, the last publish time is an empty optional rather than 0.
  EXPECT_FALSE(this->store->LastPublishMs(1));
  EXPECT_EQ(this->store->CountPublishedSince(1, 0), 0);
  for (const auto& [user, sent_ms] :
       std::vector<std::pair<int32_t, int64_t>>{{1, 5000}, {1, 9000}, {1, 7000}, {2, 20000}}) {
    Notice n = MakeNotice(10, 1, user, sent_ms);
    this->store->AddNotice(n);
  }
  EXPECT_EQ(this->store->LastPublishMs(1), 9000);  // the latest send, not the last added
  EXPECT_EQ(this->store->LastPublishMs(2), 20000);
  // The bound is inclusive: since 7000 counts the notices sent at 7000 and at 9000. User 2's
  // notice at 20000 is not counted for user 1.
  EXPECT_EQ(this->store->CountPublishedSince(1, 7000), 2);
  EXPECT_EQ(this->store->CountPublishedSince(1, 9001), 0);
  EXPECT_EQ(this->store->CountPublishedSince(2, 0), 1);
}

TYPED_TEST(StorageContract, WhatWasCommittedSurvivesReopening) {
  EXPECT_EQ(this->store->SimulatedCount(), 0);
  // The account, the notice and the count are all written inside one Begin/Commit batch, and all
  // of them must be there after reopening.
  this->store->Begin();
  const int32_t user = this->store->AddAccount(FullAccount("demo"), Hashed("demo"));
  Notice n = MakeNotice(10, 1, user, 42, "留存");
  this->store->AddNotice(n);
  this->store->SetSimulatedCount(3);
  this->store->SetSimulatedCount(5);  // the count is replaced, not added
  this->store->Commit();

  this->store = this->Reopen();  // also brings an up-to-date schema through a second opening
  EXPECT_FALSE(this->store->Empty());
  EXPECT_TRUE(Accepts(*this->store, "demo", "demo"));
  EXPECT_EQ(this->store->AccountById(user)->account, "demo");
  ASSERT_TRUE(this->store->NoticeById(n.global_id));
  EXPECT_EQ(Fields(*this->store->NoticeById(n.global_id)), Fields(n));
  EXPECT_EQ(this->store->LatestId(), n.global_id);
  EXPECT_EQ(this->store->SimulatedCount(), 5);
  Notice next = MakeNotice(10, 1, user, 43);
  // The next id is above every id given before the store was closed.
  EXPECT_GT(this->store->AddNotice(next), n.global_id);  // ids go on after a restart
}

// Keeps the order of the rows, so that comparisons also check the order in which the store lists
// them.
std::vector<std::string> Ids(const std::vector<SessionRow>& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row.session_id);
  return ids;
}

TYPED_TEST(StorageContract, SessionRowsAreSavedReplacedAndDroppedNodeByNode) {
  Storage& store = *this->store;
  // Both nodes send a heartbeat at 100'000. Only sessions whose node was seen at or after the
  // given moment are listed.
  store.NodeSeen("node-a:8010", 100'000);
  store.NodeSeen("node-b:8010", 100'000);
  const SessionRow first{"S1", "node-a:8010", "x'); DROP TABLE sessions; --", 1, "石家庄", 2, 90'000};
  const SessionRow second{"S2", "node-b:8010", "第二个", 2, "", 0, 95'000};
  SessionRow third{"S3", "node-a:8010", "第二个", 2, "北京", 1, 99'000};
  for (const auto& row : {second, third, first}) store.SaveSession(row);
  // The rows were saved as S2, S3, S1 but are listed as S1, S3, S2, with node-a's sessions first.
  // The listing therefore follows an order of its own, not the order of saving.
  EXPECT_EQ(store.SessionsOfLiveNodes(70'000), (std::vector<SessionRow>{first, third, second}));

  // A watched-city change replaces the session's row; a logout removes it.
  third.city = "天津";
  third.type = 0;
  store.SaveSession(third);
  store.DropSession("S1");
  // Dropping a session that does not exist is not an error.
  store.DropSession("no such session");
  EXPECT_EQ(store.SessionsOfLiveNodes(70'000), (std::vector<SessionRow>{third, second}));

  // The except argument leaves out one session id. User 2 has S3 on node-a and S2 on node-b, so
  // leaving out either one still finds the other.
  const struct {
    int32_t user_id;
    const char* except;
    bool logged_in;
  } cases[] = {
      {2, "", true},   {2, "S2", true},  // still on node a
      {2, "S3", true}, {1, "", false},   // logged out
      {3, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store.LoggedInOnLiveNode(c.user_id, 70'000, c.except), c.logged_in)
        << "user " << c.user_id << " but " << c.except;

  // A node starting again under its name forgets what it left: a heartbeat brings nothing back.
  store.ForgetNode("node-a:8010");
  // ForgetNode removed S3 along with everything else of node-a. User 2 is then left with only S2,
  // which is excluded in the check below.
  store.NodeSeen("node-a:8010", 100'000);
  EXPECT_EQ(store.SessionsOfLiveNodes(70'000), (std::vector<SessionRow>{second}));
  EXPECT_FALSE(store.LoggedInOnLiveNode(2, 70'000, "S2"));
}

TYPED_TEST(StorageContract, OnlySessionsOfNodesSeenRecentlyCount) {
  Storage& store = *this->store;
  // "late" was last seen at 60'000 and "refreshed" at 100'000. "silent" has sessions but no
  // heartbeat, so it is never listed.
  store.NodeSeen("alive", 100'000);
  store.NodeSeen("late", 60'000);
  store.NodeSeen("refreshed", 10'000);
  store.NodeSeen("refreshed", 100'000);  // the latest heartbeat counts, not the first
  // "silent" never said it was alive.
  const std::vector<SessionRow> rows = {{"A", "alive", "a", 1, "", 0, 1},
                                        {"L", "late", "l", 2, "", 0, 1},
                                        {"R", "refreshed", "r", 3, "", 0, 1},
                                        {"S", "silent", "s", 4, "", 0, 1}};
  for (const auto& row : rows) store.SaveSession(row);
  const struct {
    int64_t seen_since_ms;
    std::vector<std::string> listed;
  } cases[] = {
      {50'000, {"A", "L", "R"}},
      {60'000, {"A", "L", "R"}},
      {60'001, {"A", "R"}},
      {100'001, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("seen since " + std::to_string(c.seen_since_ms));
    EXPECT_EQ(Ids(store.SessionsOfLiveNodes(c.seen_since_ms)), c.listed);
    // Each row's user has only this one session, so LoggedInOnLiveNode must agree with the listing
    // row by row.
    for (const auto& row : rows) {
      const bool listed = std::find(c.listed.begin(), c.listed.end(), row.session_id) != c.listed.end();
      EXPECT_EQ(store.LoggedInOnLiveNode(row.user_id, c.seen_since_ms, ""), listed) << row.session_id;
    }
  }
}

TYPED_TEST(StorageContract, CrashReportsKeepTheirDumpsByteForByteOldestFirst) {
  // A new store has no reports, and no report with id 1.
  EXPECT_TRUE(this->store->Reports().empty());
  EXPECT_FALSE(this->store->ReportById(1));
  std::string every_byte;
  // Every byte value from 0 to 255, including NUL, is written twice after "MDMP". That gives the
  // 516 bytes expected as the size below.
  for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
  freightd::CrashReport first{0,
                              1'700'000'000'123,
                              "node-a:8010",
                              "VOVuzozo.dmp",
                              "UserName=x'); DROP TABLE crash_reports; --\nMachine=机器\n",
                              "MDMP" + every_byte + every_byte};
  // Its received_ms is earlier than the first report's, yet it is added second. The listing must
  // still put it second.
  freightd::CrashReport second{0, 1'700'000'000'100, "node-b:8010", "upload", "", ""};  // an empty dump
  first.id = this->store->AddReport(first);
  second.id = this->store->AddReport(second);
  EXPECT_GT(second.id, first.id);

  // Run once on the open store and once after reopening, so both what is written and what is
  // committed are checked.
  auto check = [&](Storage& store) {
    // In the order they arrived, whatever their clocks said.
    EXPECT_EQ(store.Reports(),
              (std::vector<freightd::CrashReportEntry>{
                  {first.id, first.received_ms, first.node, first.file_name, first.fields, 516},
                  {second.id, second.received_ms, second.node, second.file_name, second.fields, 0}}));
    for (const auto& stored : {first, second}) {
      const auto read = store.ReportById(stored.id);
      ASSERT_TRUE(read);
      EXPECT_EQ(
          std::tie(read->id, read->received_ms, read->node, read->file_name, read->fields, read->dump),
          std::tie(stored.id, stored.received_ms, stored.node, stored.file_name, stored.fields, stored.dump));
    }
    EXPECT_FALSE(store.ReportById(second.id + 1));
  };
  check(*this->store);
  this->store = this->Reopen();
  check(*this->store);
}

TYPED_TEST(StorageContract, CrashReportsFromAFileAreStoredWholeAndAShortFileLeavesNoReport) {
  // A dump of several chunks and a bit, after other bytes of its file, none of it repeating.
  std::string dump(2 * freightd::kDumpChunkBytes + 17, '\0');
  // The pattern shifts every 251 bytes, so a chunk that is written twice or out of order cannot
  // still match.
  for (size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<char>((i * 7919 + i / 251) & 0xff);
  // 20 bytes that come before the dump in the file. Their length is the offset that is passed.
  const std::string before = "other upload's bytes";
  // Closed through fclose when the test ends. The store only reads the file through its
  // descriptor.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), std::fclose);
  ASSERT_TRUE(file);
  ASSERT_EQ(std::fwrite(before.data(), 1, before.size(), file.get()), before.size());
  ASSERT_EQ(std::fwrite(dump.data(), 1, dump.size(), file.get()), dump.size());
  // Moves stdio's buffered bytes into the file, so the descriptor sees them before the store reads
  // it.
  ASSERT_EQ(std::fflush(file.get()), 0);
  const int fd = fileno(file.get());
  const auto offset = static_cast<int64_t>(before.size());
  const auto size = static_cast<int64_t>(dump.size());

  const freightd::CrashReport fields{0, 1'700'000'000'000, "node", "big.dmp", "UserName=demo\n", ""};
  // Stores size bytes read from fd starting at offset. A size of 0 stores a report with an empty
  // dump.
  const int64_t whole = this->store->AddReportFromFile({fields, {fd, offset, size}});
  const int64_t empty = this->store->AddReportFromFile({fields, {fd, offset, 0}});
  // The file ends before the dump it names: refused, and nothing of it stays.
  EXPECT_ANY_THROW(this->store->AddReportFromFile({fields, {fd, offset + 1, size}}));
  // After reopening, only the two accepted reports remain. The refused one left nothing behind.
  this->store = this->Reopen();
  const auto reports = this->store->Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0],
            (freightd::CrashReportEntry{whole, fields.received_ms, "node", "big.dmp", fields.fields, size}));
  EXPECT_EQ(reports[1].id, empty);
  EXPECT_EQ(reports[1].dump_size, 0);
  const auto read = this->store->ReportById(whole);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->dump == dump) << read->dump.size() << " bytes";
}

TYPED_TEST(StorageContract, CrashReportsGoByIdOrByAgeAndNoOthers) {
  // One day in milliseconds. Each report is one millisecond older than its whole number of days.
  constexpr int64_t kDay = 24LL * 60 * 60 * 1000;
  const int64_t now = 1'700'000'000'000;
  std::vector<int64_t> ids;
  for (const int64_t age_days : {40, 31, 29, 1})
    ids.push_back(this->store->AddReport({0, now - age_days * kDay - 1, "node", "d.dmp", "", "dump"}));
  EXPECT_TRUE(this->store->DeleteReport(ids[3]));
  EXPECT_FALSE(this->store->DeleteReport(ids[3]));  // gone already
  EXPECT_FALSE(this->store->DeleteReport(ids[3] + 100));
  // Retention of 30 days: the two older reports go, the 29-day-old one stays.
  EXPECT_EQ(freightd::DeleteExpiredReports(*this->store, now, 30), 2);
  EXPECT_EQ(freightd::DeleteExpiredReports(*this->store, now, 0), 0);  // 0: kept for ever
  ASSERT_EQ(this->store->Reports().size(), 1u);
  EXPECT_EQ(this->store->Reports()[0].id, ids[2]);
}

TYPED_TEST(StorageContract, AnOlderStoreGainsThePaceIndexAndTheSessionAndReportTablesWhenOpened) {
  const int32_t user = this->store->AddAccount(FullAccount("demo"), Hashed("demo"));
  Notice n = MakeNotice(10, 1, user, 5000);
  this->store->AddNotice(n);
  EXPECT_TRUE(TypeParam::PaceIsIndexed(this->place));
  // Closes the store before its schema is changed directly, as on a node that is not running.
  this->store.reset();
  TypeParam::MakeOlder(this->place);
  // Makes sure the index really was dropped, so that the check after reopening means something.
  ASSERT_FALSE(TypeParam::PaceIsIndexed(this->place));

  // Opening brings back the index and the three tables, and the notice written before is kept.
  this->store = this->Reopen();
  EXPECT_TRUE(TypeParam::PaceIsIndexed(this->place));
  EXPECT_EQ(this->store->CountPublishedSince(user, 5000), 1);
  // A heartbeat at 10 is at or after 0, so the session below is listed.
  this->store->NodeSeen("node", 10);
  this->store->SaveSession({"S", "node", "demo", user, "", 0, 1});
  EXPECT_EQ(Ids(this->store->SessionsOfLiveNodes(0)), std::vector<std::string>{"S"});
  const int64_t report = this->store->AddReport({0, 1, "node", "a.dmp", "", "dump"});
  EXPECT_EQ(this->store->ReportById(report)->dump, "dump");
}

TEST(StorageLocation, PicksTheEngineByTheLocationsScheme) {
  // An empty location is not PostgreSQL, so OpenStorage uses SQLite.
  EXPECT_FALSE(freightd::IsPostgresLocation(""));
  EXPECT_TRUE(freightd::IsPostgresLocation("postgresql://u@127.0.0.1:5432/db"));
  EXPECT_TRUE(freightd::IsPostgresLocation("postgres://u@h/db"));
  EXPECT_FALSE(freightd::IsPostgresLocation("sqlite:///tmp/x.db"));
  EXPECT_FALSE(freightd::IsPostgresLocation("/var/lib/postgresql://x"));
  EXPECT_THROW(freightd::OpenStorage("mysql://u@h/db", testsupport::MakeTempDir("store")),
               std::runtime_error);
  // Nothing listens on port 1: an unreachable database is an error at start, not later.
  EXPECT_THROW(freightd::OpenStorage("postgresql://u@127.0.0.1:1/db?connect_timeout=2", ""),
               std::runtime_error);
}

TEST(PostgresStoreSchema, ADatabaseOfANewerSchemaIsRefusedAndLeftAlone) {
  auto* cluster = testsupport::PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL is not installed";
  const std::string location = cluster->CreateDatabase();
  { freightd::PostgresStore store(location); }
  PGconn* conn = PQconnectdb(location.c_str());
  const std::string newer = std::to_string(freightd::PostgresStore::SchemaVersion() + 1);
  // Errors from this insert are not checked. The open that follows is what must fail.
  PQclear(PQexec(conn, ("INSERT INTO freightd_schema (version) VALUES (" + newer + ")").c_str()));
  PQfinish(conn);
  try {
    freightd::PostgresStore store(location);
    ADD_FAILURE() << "a newer schema was opened";
  } catch (const std::runtime_error& e) {
    // The error must say the schema is newer, not merely that opening failed.
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
}

// Inside a batch, a statement that fails leaves the store usable for the next one.
TEST(PostgresStoreConnection, AFailedStatementInsideABatchDoesNotBlockTheStatementsAfterIt) {
  auto* cluster = testsupport::PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL is not installed";
  freightd::PostgresStore store(cluster->CreateDatabase());
  // Added before the batch, so the account is already committed when the duplicate below fails.
  store.AddAccount(FullAccount("demo"), Hashed("demo"));
  store.Begin();
  // The error leaves the batch before its Commit, as in the service.
  EXPECT_THROW(store.AddAccount(FullAccount("demo"), Hashed("again")), std::runtime_error);
  // Both a read and a write still succeed after the failed statement, even though the batch was
  // never committed.
  EXPECT_TRUE(Accepts(store, "demo", "demo"));
  Notice n = MakeNotice(10, 1, 1, 1);
  EXPECT_GT(store.AddNotice(n), 0);
}

// Ends every other connection to the database, as a restart of the database server would.
void DropOtherConnections(const std::string& location) {
  // Its own connection is excluded through pg_backend_pid(), so only the store's connections end.
  // The result is ignored.
  PGconn* conn = PQconnectdb(location.c_str());
  PQclear(PQexec(conn,
                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                 "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
  PQfinish(conn);
}

TEST(PostgresStoreConnection, ADroppedConnectionIsOpenedAgainButNotInsideATransaction) {
  auto* cluster = testsupport::PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL is not installed";
  const std::string location = cluster->CreateDatabase();
  freightd::PostgresStore store(location);
  store.AddAccount(FullAccount("demo"), Hashed("demo"));
  // Proves the connection worked before it was dropped.
  ASSERT_TRUE(store.FindAccount("demo"));  // its statement is prepared on this connection

  DropOtherConnections(location);
  // Outside a transaction, the store gets past the dropped connection and the lookup still
  // succeeds.
  ASSERT_TRUE(store.FindAccount("demo"));
  Notice n = MakeNotice(10, 1, 1, 1);
  EXPECT_GT(store.AddNotice(n), 0);

  // Inside a transaction the writes before the drop are gone: that must not pass unnoticed.
  store.Begin();
  Notice first = MakeNotice(10, 1, 1, 2);
  store.AddNotice(first);
  DropOtherConnections(location);
  Notice second = MakeNotice(10, 1, 1, 3);
  // The first notice was written inside the batch on the connection that was dropped. The store
  // throws here rather than going on as if that write had been kept.
  EXPECT_THROW(store.AddNotice(second), std::runtime_error);
  freightd::PostgresStore reader(location);
  // The newest committed notice is still n. The first notice of the failed batch was never stored.
  EXPECT_EQ(reader.LatestId(), n.global_id);
  // The failed batch is over (its Commit never comes); the store goes on with the next statement.
  Notice after = MakeNotice(10, 1, 1, 4);
  // After the failure, the store accepts writes outside a batch again, and the next notice becomes
  // the newest.
  EXPECT_GT(store.AddNotice(after), n.global_id);
  EXPECT_EQ(reader.LatestId(), after.global_id);
}

TEST(PostgresStoreSchema, NodesStartingTogetherOnAnEmptyStoreSeedItOnce) {
  auto* cluster = testsupport::PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL is not installed";
  const std::string location = cluster->CreateDatabase();
  constexpr int kNodes = 3;
  // Each thread writes only its own slot in these vectors, and the threads are joined before any
  // slot is read, so no lock is needed.
  std::vector<std::unique_ptr<freightd::PostgresStore>> nodes(kNodes);
  std::vector<std::vector<int32_t>> publishers(kNodes);
  std::vector<std::string> errors(kNodes);
  std::vector<std::thread> starts;
  for (int i = 0; i < kNodes; ++i) {
    starts.emplace_back([&, i] {
      try {
        // Each node brings the empty database to the current schema, then finds it empty.
        nodes[i] = std::make_unique<freightd::PostgresStore>(location);
        // Each node seeds the store on its own. Every node must get back the same publisher ids,
        // whichever node actually did the seeding.
        publishers[i] = freightd::SeedDemoData(*nodes[i], 1, 3, kQuickHash);
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  }
  for (auto& t : starts) t.join();
  for (int i = 0; i < kNodes; ++i) {
    // An empty message means that node's opening and seeding threw nothing.
    EXPECT_EQ(errors[i], "") << "node " << i;
    EXPECT_EQ(publishers[i], publishers[0]) << "node " << i;
  }
  ASSERT_TRUE(nodes[0]);
  // Exactly one seeding's notices: a second store seeded alone holds as many.
  freightd::PostgresStore alone(cluster->CreateDatabase());
  freightd::SeedDemoData(alone, 1, 3, kQuickHash);
  // A database seeded once on its own gives the newest id that one seeding produces. A second
  // seeding of the shared database would push its newest id above that.
  EXPECT_EQ(nodes[0]->LatestId(), alone.LatestId());
}

}  // namespace

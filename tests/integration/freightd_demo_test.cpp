// The demo that freightd carries: seeded and live notices that the client's own rules accept,
// a live simulation that survives a restart, and the demo's popup adverts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo_data.h"
#include "freight_service.h"
#include "service/http_get_text.h"
#include "storage/notice_store.h"
#include "support/isolation.h"
#include "support/loopback_service.h"
#include "support/wait.h"
#include "text/telephone_lookalike.h"

namespace {

// Every notice a seeded store holds, oldest first.
std::vector<freightd::Notice> AllNotices(const freightd::NoticeStore& store) {
  std::vector<freightd::Notice> notices;
  for (int64_t id = 1; id <= store.LatestId(); ++id) {
    if (auto notice = store.NoticeById(id)) notices.push_back(*notice);
  }
  return notices;
}

// The texts of the notices that carry a telephone in their text rather than in their telephone
// field only, where the list can hide it (a text with a telephone could not even be published).
std::vector<std::string> TelephonesInText(const std::vector<freightd::Notice>& notices) {
  std::vector<std::string> found;
  for (const auto& notice : notices) {
    if (text::HasTelephoneLookalike(notice.message) || !text::HasTelephoneLookalike(notice.phone) ||
        notice.message.find(notice.phone) != std::string::npos) {
      found.push_back(notice.message + " / " + notice.phone);
    }
  }
  return found;
}

TEST(FreightdDemo, DemoNoticesKeepTheirTelephoneOutOfTheirText) {
  freightd::NoticeStore store(testsupport::MakeTempDir("store") / "freightd.db");
  const auto publishers = freightd::SeedDemoData(store, 1, 2, freightd::PasswordCost{1, 8192});
  const auto seeded = AllNotices(store);
  ASSERT_EQ(seeded.size(), 2 * freightd::DemoCities().size());
  const auto live = freightd::MakeSimulatedNotices(1, 0, 500, publishers, 0);
  const std::pair<const char*, const std::vector<freightd::Notice>*> kinds[] = {{"seeded", &seeded},
                                                                                {"live", &live}};
  for (const auto& [kind, notices] : kinds) {
    const auto found = TelephonesInText(*notices);
    EXPECT_TRUE(found.empty()) << found.size() << " of " << notices->size() << " " << kind
                               << " notices, first: " << found.front();
  }
}

// The notices in a service's file, read through a connection of the test's own (the service may
// be running).
class NoticeFile {
 public:
  explicit NoticeFile(std::filesystem::path file) : file_(std::move(file)) {}
  int64_t Count() const {
    auto rows = Query("SELECT COUNT(*) FROM notices");
    return rows.empty() ? -1 : std::stoll(rows[0]);
  }
  // Each notice that was stored more than once with the same text, city and telephone.
  std::vector<std::string> Repeated() const {
    return Query(
        "SELECT message || ' / ' || city_id || ' / ' || phone FROM notices "
        "GROUP BY message, city_id, phone HAVING COUNT(*) > 1");
  }
  // The cities of the notices stored after the first `skipped`, each once.
  std::vector<std::string> CitiesAfter(int64_t skipped) const {
    return Query(
        ("SELECT DISTINCT city_id FROM (SELECT city_id FROM notices ORDER BY rowid LIMIT -1 OFFSET " +
         std::to_string(skipped) + ")")
            .c_str());
  }

 private:
  std::vector<std::string> Query(const char* sql) const {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
  }
  std::filesystem::path file_;
};

TEST(FreightdDemo, RestartedSimulationGoesOnAfterItsLastNotice) {
  freightd::ServiceConfig config = testsupport::LoopbackServiceConfig();
  config.seed = 7;
  config.notices_per_city = 1;
  config.simulate_rate = 500;
  const NoticeFile notices(config.data_dir / "freightd.db");
  // A replayed notice repeats text, city and telephone; only its time is new.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    freightd::FreightService service(config);
    service.Start();
    const int64_t before = notices.Count();
    ASSERT_GT(before, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return notices.Count() >= before + 30; }));
    service.Stop();
  }
  const auto repeated = notices.Repeated();
  EXPECT_TRUE(repeated.empty()) << repeated.size() << " notices sent again, first: " << repeated.front();
}

// A flood of one city for a while: a second after the start, a second of 200 notices, all of them
// listed in the city asked for, and then no more.
TEST(FreightdDemo, PlannedSimulationFloodsOneCityForItsTimeOnly) {
  freightd::ServiceConfig config = testsupport::LoopbackServiceConfig();
  config.notices_per_city = 1;
  config.simulate_rate = 200;
  config.simulate_city = 311;
  config.simulate_after_s = 1;
  config.simulate_for_s = 1;
  const NoticeFile notices(config.data_dir / "freightd.db");
  freightd::FreightService service(config);
  service.Start();
  const int64_t seeded = notices.Count();
  ASSERT_GT(seeded, 0);
  EXPECT_TRUE(testsupport::WaitFor([&] { return notices.Count() >= seeded + 199; }));
  EXPECT_FALSE(testsupport::WaitFor([&] { return notices.Count() > seeded + 201; }, std::chrono::seconds(1)))
      << notices.Count() - seeded << " simulated notices";
  service.Stop();
  EXPECT_EQ(notices.CitiesAfter(seeded), std::vector<std::string>{"311"});
}

}  // namespace

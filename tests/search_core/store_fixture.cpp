#include "store_fixture.h"

#include "store/config_store.h"
#include "support/isolation.h"

namespace searchtest {

void StoreTest::SetUp() {
  const store::OpenResult opened =
      store::OpenConfigStore(testsupport::MakeTempDir("data"),
                             [](const std::string& text, const std::string&) { ADD_FAILURE() << text; });
  ASSERT_EQ(opened.status, store::OpenStatus::Ready);
}

void StoreTest::TearDown() {
  store::ConfigDB().close();
}

CppSQLite3DB& StoreTest::db() {
  return store::ConfigDB();
}

std::vector<search::HistoryRow> StoreTest::History() {
  return search::ReadHistoryOldestFirst(db());
}

std::string StoreTest::Describe(const search::HistoryRow& row) {
  return std::to_string(row.type) + " / " + row.city + " / " + row.key1 + " / " + row.key2;
}

std::vector<std::string> StoreTest::DescribeHistory() {
  std::vector<std::string> rows;
  for (const auto& row : History()) rows.push_back(Describe(row));
  return rows;
}

}  // namespace searchtest

#include "store_fixture.h"

namespace searchtest {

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

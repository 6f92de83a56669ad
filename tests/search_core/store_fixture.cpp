/*
 * Reads History_tbl back in oldest-first order and renders each row as "type / city / key1 /
 * key2", leaving the id out of the comparison.
 */
#include "store_fixture.h"

namespace searchtest {

std::vector<search_core::HistoryRow> StoreTest::History() {
  return search_core::ReadHistoryOldestFirst(db());
}

std::string StoreTest::Describe(const search_core::HistoryRow& row) {
  return std::to_string(row.type) + " / " + row.city + " / " + row.key1 + " / " + row.key2;
}

std::vector<std::string> StoreTest::DescribeHistory() {
  std::vector<std::string> rows;
  for (const auto& row : History()) rows.push_back(Describe(row));
  return rows;
}

}  // namespace searchtest

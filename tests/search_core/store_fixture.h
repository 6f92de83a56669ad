#pragma once
// A configuration store created afresh in the test case's own folder, with the full schema and
// its default rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/cppsqlite3.h"
#include "search/search_core/history_store.h"

namespace searchtest {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static CppSQLite3DB& db();
  // History_tbl oldest first.
  static std::vector<search::HistoryRow> History();
  // A row as it is compared in tests: everything but the id.
  static std::string Describe(const search::HistoryRow& row);
  static std::vector<std::string> DescribeHistory();
};

}  // namespace searchtest

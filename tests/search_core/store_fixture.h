#pragma once
// A configuration store created afresh in the test case's own folder, with what the search tests
// read back from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_core/history_store.h"
#include "store/cppsqlite3.h"
#include "support/fresh_config_store.h"

namespace searchtest {

class StoreTest : public testsupport::FreshConfigStoreTest {
 protected:
  // History_tbl oldest first.
  std::vector<search_core::HistoryRow> History();
  // A row as it is compared in tests: everything but the id.
  static std::string Describe(const search_core::HistoryRow& row);
  std::vector<std::string> DescribeHistory();
};

}  // namespace searchtest

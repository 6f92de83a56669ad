#pragma once
// A configuration store created afresh in the test case's own folder, with the full schema and its
// default rows, and closed after the test. A problem reported while opening fails the test.
// Header only: the tests that use it link the store themselves.
#include <gtest/gtest.h>

#include <string>

#include "store/config_store.h"
#include "support/isolation.h"

namespace testsupport {

class FreshConfigStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const store::OpenResult opened = store::OpenConfigStore(
        db_, MakeTempDir("data"), [](const std::string& text, const std::string&) { ADD_FAILURE() << text; });
    ASSERT_EQ(opened.status, store::OpenStatus::Ready);
  }
  void TearDown() override { db_.close(); }
  CppSQLite3DB& db() { return db_; }

 private:
  CppSQLite3DB db_;
};

}  // namespace testsupport

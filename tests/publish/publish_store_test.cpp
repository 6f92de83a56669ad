// The publish history and the account's publish preferences in a fresh configuration store.
#include "mainwindow/publish/core/publish_store.h"

#include <gtest/gtest.h>

#include "support/fresh_config_store.h"

namespace {

// Each test gets a fresh configuration store, and store_ is built on it at member initialisation.
class PublishStoreTest : public testsupport::FreshConfigStoreTest {
 protected:
  publish::PublishStore store_{db()};
};

TEST_F(PublishStoreTest, HistoryKeepsOneRowPerContentVerbatim) {
  // The content mixes quotes, a semicolon and "--". The assertions check it comes back byte for
  // byte, contact included.
  const std::string tricky = "有货'; drop table SendHistory_tbl; --\"求车\"";
  EXPECT_TRUE(store_.AddHistoryOnce({0, 1, "北京", "石家庄", tricky, "138 '0311'"}));
  // A row with the same content is refused whatever its other fields are, and the first row is
  // kept unchanged.
  EXPECT_FALSE(store_.AddHistoryOnce({0, 2, "天津", "保定", tricky, "139"}));
  EXPECT_TRUE(store_.AddHistoryOnce({0, 2, "天津", "保定", "有车", "139"}));
  auto history = store_.History();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].content, tricky);
  EXPECT_EQ(history[0].contact, "138 '0311'");
  EXPECT_EQ(history[0].type, 1);
  EXPECT_EQ(history[0].destination, "北京");
  EXPECT_EQ(history[1].content, "有车");

  // Deleting a row lets the same content in again, as the newest row.
  store_.DeleteHistory(history[0].id);
  EXPECT_TRUE(store_.AddHistoryOnce({0, 1, "北京", "石家庄", tricky, "138"}));
  history = store_.History();
  ASSERT_EQ(history.size(), 2u);
  // The re-added row comes back after "有车", so History returns rows in insertion order.
  EXPECT_EQ(history[1].content, tricky);

  store_.ClearHistory();
  EXPECT_TRUE(store_.History().empty());
}

TEST_F(PublishStoreTest, PreferencesAreStoredAndRestoredPerAccount) {
  EXPECT_EQ(store_.Preferences("o'brien"), std::nullopt);
  // Preferences are only updated on an existing Account_tbl row and never create one.
  store_.SavePreferences("o'brien", {5, 2, 7});  // no row: nothing is made
  EXPECT_EQ(store_.Preferences("o'brien"), std::nullopt);

  db().execDML("insert into Account_tbl (username, resendinv, resendnum, isonlyemergency) values (?,0,0,7)",
               {std::string("o'brien")});
  db().execDML("insert into Account_tbl (username, resendinv, resendnum, isonlyemergency) values (?,0,0,7)",
               {std::string("other")});
  // The three values are interval, count and a bit mask. The other account's row keeps its own
  // values.
  const publish::PublishPreferences chosen{10, 3, 2 | 16 | 256};
  store_.SavePreferences("o'brien", chosen);
  EXPECT_EQ(store_.Preferences("o'brien"), chosen);
  EXPECT_EQ(store_.Preferences("other"), (publish::PublishPreferences{0, 0, 7}));
}

}  // namespace

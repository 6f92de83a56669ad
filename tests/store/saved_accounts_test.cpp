// Saved logins in a real store file.
#include "store/saved_accounts.h"

#include <gtest/gtest.h>

#include <tuple>

#include "store/config_store.h"
#include "support/isolation.h"

namespace {

class SavedAccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto result = store::OpenConfigStore(db_, testsupport::MakeTempDir("data"), [](auto&, auto&) {});
    ASSERT_EQ(result.status, store::OpenStatus::Ready);
    // Importing from an empty program directory inserts one account row with an empty name and
    // password. Every test starts from that state.
    store::ImportLegacyLogin(db_, testsupport::MakeTempDir("program"));  // as a first start does
  }
  void TearDown() override { db_.close(); }
  int Count(const std::string& sql) { return db_.execScalar(sql); }

  CppSQLite3DB db_;
};

TEST_F(SavedAccountsTest, AFreshStoreHoldsOneEmptyAccount) {
  // Last returns that empty row, while Names leaves out rows that have no username.
  auto last = store::SavedAccounts(db_).Last();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->username, "");
  EXPECT_FALSE(last->auto_login);
  EXPECT_TRUE(store::SavedAccounts(db_).Names().empty());
}

TEST_F(SavedAccountsTest, RewritingAnAccountMovesItUpKeepsItsSettingsAndStopsOtherAutoLogins) {
  auto& db = db_;
  store::SavedAccounts accounts(db);
  accounts.SaveLogin("alice", "pa'ss--;", true, true);
  // Sets two settings directly in the table, so the later rewrite can be seen to keep them.
  db.execDML("update Account_tbl set resendinv=5, isplaysound=1 where username='alice'");
  accounts.SaveLogin("bob", "x", true, true);
  // Saving a new account with automatic login leaves the earlier account's flag set.
  EXPECT_EQ(Count("select count(*) from Account_tbl where isautologin=1"), 2)
      << "a new account leaves others";

  accounts.SaveLogin("alice", "ignored", false, true);  // password not saved: no automatic login
  // Rewriting an existing account makes it the last one and clears its password. It keeps its
  // other columns and turns automatic login off on every row, bob's included.
  auto last = accounts.Last();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->username, "alice");
  EXPECT_EQ(last->password, "");
  EXPECT_FALSE(last->auto_login);
  EXPECT_EQ(last->resendinv, 5);
  EXPECT_EQ(last->isplaysound, 1);
  EXPECT_EQ(Count("select count(*) from Account_tbl where isautologin=1"), 0);
  // Names lists accounts newest first and skips the empty row.
  EXPECT_EQ(accounts.Names(), (std::vector<std::string>{"alice", "bob"}));

  accounts.SaveLogin("bob", "pa'ss--;", true, false);
  EXPECT_EQ(accounts.Find("bob")->password, "pa'ss--;");
  // Clear removes every row, including the empty one from the first start.
  accounts.Clear();
  EXPECT_EQ(Count("select count(*) from Account_tbl"), 0);
}

TEST_F(SavedAccountsTest, EachSettingWriteChangesOnlyItsAccountsRow) {
  store::SavedAccounts accounts(db_);
  accounts.SaveLogin("alice", "a", true, true);
  accounts.SaveLogin("bob", "b", true, true);
  // The three numbers go to resendinv, resendnum and isonlyemergency, in that order.
  accounts.SavePublishChoices("alice", 10, 3, 5);
  accounts.SetPlaySound("alice", true);
  accounts.CancelAutomaticLogin("alice");
  const auto alice = accounts.Find("alice");
  const auto bob = accounts.Find("bob");
  ASSERT_TRUE(alice && bob);
  EXPECT_EQ(std::tie(alice->resendinv, alice->resendnum, alice->isonlyemergency, alice->isplaysound),
            std::make_tuple(10, 3, 5, 1));
  EXPECT_FALSE(alice->auto_login);
  EXPECT_EQ(alice->password, "a") << "cancelling the automatic login keeps the password";
  // bob keeps the zero settings of a new login and his automatic login, so each write touched only
  // alice's row.
  EXPECT_EQ(std::tie(bob->resendinv, bob->resendnum, bob->isonlyemergency, bob->isplaysound),
            std::make_tuple(0, 0, 0, 0));
  EXPECT_TRUE(bob->auto_login);

  accounts.SaveImported("carol", "c");
  const auto all = accounts.All();
  ASSERT_EQ(all.size(), 4u);  // the first start's empty row too
  EXPECT_EQ(all.front().username, "carol") << "newest first";
  EXPECT_EQ(std::tie(all.front().isonlyemergency, all.front().isshowtel, all.front().isplaysound),
            std::make_tuple(2047, 1, 1));
  EXPECT_FALSE(all.front().auto_login);
}

}  // namespace

/*
 * Checks HashPassword and CheckPassword together. New hashes start with the argon2id prefix and
 * are salted, so two hashes of one password differ. A check answers right, wrong, or right but
 * outdated when it is asked for a higher cost than the stored hash used. Legacy PBKDF2 forms made
 * by LegacyPassword still verify but ask to be made again, and damaged or empty stored forms match
 * no password.
 */
#include "password_hash.h"

#include <gtest/gtest.h>

namespace freightd {
namespace {

// Low costs keep the test fast; kStronger raises both numbers, so a hash made with kQuick counts
// as outdated under it.
constexpr PasswordCost kQuick{1, 8192};
constexpr PasswordCost kStronger{2, 16384};

TEST(PasswordHash, NewHashesAreArgon2idAndCheckTheRightPasswordOnly) {
  const std::string stored = HashPassword("密码'\"", kQuick);
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
  EXPECT_NE(stored, HashPassword("密码'\"", kQuick));  // salted
  const struct {
    const char* password;
    PasswordCost cost;
    PasswordCheck check;
  } cases[] = {
      {"密码'\"", kQuick, PasswordCheck::kRight},
      {"密码'", kQuick, PasswordCheck::kWrong},
      {"", kQuick, PasswordCheck::kWrong},
      {"密码'\"", kStronger, PasswordCheck::kRightButOutdated},  // the cost was raised since
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckPassword({"", stored}, c.password, c.cost), c.check) << c.password;
}

TEST(PasswordHash, OldPbkdf2HashesStillCheckAndAskToBeMadeAgain) {
  // The salt holds a NUL and a 0xff byte and is built with an explicit length, so the std::string
  // keeps all six bytes and the salt is treated as raw bytes.
  const StoredPassword legacy = LegacyPassword("demo", std::string("salt\0\xff", 6));
  EXPECT_EQ(CheckPassword(legacy, "demo", kQuick), PasswordCheck::kRightButOutdated);
  EXPECT_EQ(CheckPassword(legacy, "demO", kQuick), PasswordCheck::kWrong);
  // Damaged stored forms match nothing.
  EXPECT_EQ(CheckPassword({legacy.salt, legacy.hash.substr(1)}, "demo", kQuick), PasswordCheck::kWrong);
  EXPECT_EQ(CheckPassword({"", legacy.hash}, "demo", kQuick), PasswordCheck::kWrong);
  EXPECT_EQ(CheckPassword({"", "$argon2id$v=19$garbage"}, "demo", kQuick), PasswordCheck::kWrong);
  EXPECT_EQ(CheckPassword({"", ""}, "", kQuick), PasswordCheck::kWrong);
}

}  // namespace
}  // namespace freightd

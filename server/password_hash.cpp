/*
 * Makes and checks account password hashes: new ones are Argon2id strings in libsodium's encoded
 * form, and stored forms carrying a salt are checked as PBKDF2-HMAC-SHA256 through nettle.
 * CheckPassword chooses the form by the stored value's shape and reports a legacy match, or an
 * Argon2id hash below the given cost, as right but outdated, so the caller can store a fresh
 * HashPassword result.
 */
#include "password_hash.h"

#include <nettle/pbkdf2.h>
#include <sodium.h>

#include <cstdint>
#include <stdexcept>

namespace freightd {
namespace {

constexpr unsigned kLegacyIterations = 2000;
constexpr size_t kLegacyHashBytes = 32;

void InitSodium() {
  // The static runs sodium_init once per process, while the test repeats on every call, so a
  // failed start throws each time.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("libsodium cannot start");
}

std::string LegacyHash(const std::string& password, const std::string& salt) {
  std::string out(kLegacyHashBytes, '\0');
  pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), kLegacyIterations,
                     salt.size(), reinterpret_cast<const uint8_t*>(salt.data()), kLegacyHashBytes,
                     reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

bool IsArgon2id(const StoredPassword& stored) {
  // Only an empty salt, the Argon2id prefix, and a length that leaves room for the terminator
  // inside crypto_pwhash_STRBYTES count as Argon2id; everything else goes the legacy way.
  return stored.salt.empty() && stored.hash.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) == 0 &&
         stored.hash.size() < crypto_pwhash_STRBYTES;
}

}  // namespace

std::string HashPassword(const std::string& password, const PasswordCost& cost) {
  InitSodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.operations, cost.memory_bytes,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("the password hash could not be made");
  return out;
}

PasswordCheck CheckPassword(const StoredPassword& stored, const std::string& password,
                            const PasswordCost& cost) {
  InitSodium();
  if (IsArgon2id(stored)) {
    if (crypto_pwhash_str_verify(stored.hash.c_str(), password.data(), password.size()) != 0)
      return PasswordCheck::kWrong;
    return crypto_pwhash_str_needs_rehash(stored.hash.c_str(), cost.operations, cost.memory_bytes) == 0
               ? PasswordCheck::kRight
               : PasswordCheck::kRightButOutdated;
  }
  const std::string actual = LegacyHash(password, stored.salt);
  // An empty salt is refused even when the digest would match; sodium_memcmp compares in constant
  // time.
  if (stored.salt.empty() || stored.hash.size() != actual.size() ||
      sodium_memcmp(stored.hash.data(), actual.data(), actual.size()) != 0)
    return PasswordCheck::kWrong;
  return PasswordCheck::kRightButOutdated;
}

StoredPassword LegacyPassword(const std::string& password, const std::string& salt) {
  return {salt, LegacyHash(password, salt)};
}

}  // namespace freightd

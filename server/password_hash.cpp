#include "password_hash.h"

#include <nettle/pbkdf2.h>

#include <cstdint>
#include <random>

namespace freightd {
namespace {

constexpr unsigned kHashIterations = 2000;
constexpr size_t kHashBytes = 32;
constexpr size_t kSaltBytes = 16;

}  // namespace

std::string NewPasswordSalt() {
  std::random_device random;
  std::string salt(kSaltBytes, '\0');
  for (char& c : salt) c = static_cast<char>(random());
  return salt;
}

std::string HashPassword(const std::string& password, const std::string& salt) {
  std::string out(kHashBytes, '\0');
  pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), kHashIterations,
                     salt.size(), reinterpret_cast<const uint8_t*>(salt.data()), kHashBytes,
                     reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

bool SameHash(const std::string& expected, const std::string& actual) {
  unsigned char difference = expected.size() != actual.size();
  for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) difference |= expected[i] ^ actual[i];
  return difference == 0;
}

}  // namespace freightd

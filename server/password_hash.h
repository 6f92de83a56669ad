#pragma once
// Account passwords are kept as Argon2id hashes (libsodium's encoded form, parameters and salt
// inside), the same in every store. Older stores hold salted PBKDF2-HMAC-SHA256 hashes: they are
// still verified, and replaced by an Argon2id hash at the next successful login.
#include <string>

#include "protocol_limits.h"
#include "storage/storage.h"

namespace freightd {

// The stored form of a new password. Throws std::runtime_error when the hash cannot be made
// (libsodium out of memory).
std::string HashPassword(const std::string& password, const PasswordCost& cost);

enum class PasswordCheck {
  kWrong,
  kRight,
  kRightButOutdated,  // right, and its stored form should be made again at the given cost
};

// Checks the password against its stored form. Every call does the full work of a hash.
PasswordCheck CheckPassword(const StoredPassword& stored, const std::string& password,
                            const PasswordCost& cost);

// The stored form of an old PBKDF2 hash (what stores written before Argon2id hold).
StoredPassword LegacyPassword(const std::string& password, const std::string& salt);

}  // namespace freightd

#pragma once
// Account passwords are kept as a salted PBKDF2-HMAC-SHA256 hash, the same in every store.
#include <string>

namespace freightd {

std::string NewPasswordSalt();
std::string HashPassword(const std::string& password, const std::string& salt);
// Compares without an early exit, so the time taken says nothing about the hash.
bool SameHash(const std::string& expected, const std::string& actual);

}  // namespace freightd

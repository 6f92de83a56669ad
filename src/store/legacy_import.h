#pragma once
// The login an older installation left in "config.dat": 16 unused characters, then upper-case
// hexadecimal of AES-128-ECB ciphertext whose plain text, up to its first zero byte, is again
// upper-case hexadecimal of INI text with section "UserLogin", values "name" and "password".
#include <string>
#include <string_view>

#include "store/cppsqlite3.h"

namespace store {

struct LegacyLogin {
  std::string name;      // UTF-8, at most 99 GBK bytes
  std::string password;  // UTF-8, at most 99 GBK bytes
};

// Decodes the file's content with the 16-byte key. Anything that does not decode yields empty or
// partial values; it never fails.
LegacyLogin DecodeLegacyLogin(std::string_view file_content, std::string_view key);

// Inserts the account row of a new store holding the imported login.
void InsertImportedAccount(CppSQLite3DB& db, const LegacyLogin& login);

}  // namespace store

/*
 * Reads a legacy login file, decodes it and saves the name and password found in it as an imported
 * account. The file text up to its first zero byte, after a prefix that is skipped, is read as
 * hexadecimal and decrypted with AES-128 in ECB mode. The plaintext up to its first zero byte is
 * again hexadecimal, this time for GB18030 INI text, and the name and password come from its
 * UserLogin section. ImportLegacyLogin removes the file after reading it, whatever the decoding
 * found, and store failures are only logged.
 */
#include "store/legacy_import.h"

#include <nettle/aes.h>

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "deployment/ini.h"
#include "deployment/settings.h"
#include "store/config_store.h"
#include "store/saved_accounts.h"
#include "store/store_failure.h"
#include "text/codec.h"
#include "text/gbk_bytes.h"

namespace store {
namespace {

// Characters of the file before the hexadecimal cipher text; they are never read.
constexpr size_t kIgnoredPrefix = 16;
constexpr size_t kMaxValueBytes = 99;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Lower-case letters count as non-digits, so a pair such as "0a" ends decoding.
  return -1;
}

// Two upper-case hexadecimal digits per byte; decoding stops at the first pair that is not one.
std::string DecodeHex(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  // An odd final character is dropped: "41424" decodes to two bytes.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::string_view UpToZero(std::string_view s) {
  return s.substr(0, s.find('\0'));
}

// AES-128 in ECB mode, a trailing partial block completed with zero bytes.
std::string DecryptEcb(std::string_view cipher, std::string_view key) {
  // A key of any other length gives empty plaintext, which decodes to an empty login.
  if (key.size() != AES128_KEY_SIZE) return {};
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, reinterpret_cast<const uint8_t*>(key.data()));
  std::string blocks(cipher);
  // Rounds the length up to a multiple of 16: 20 cipher bytes become 32, the last 12 of them zero.
  blocks.resize((blocks.size() + AES_BLOCK_SIZE - 1) / AES_BLOCK_SIZE * AES_BLOCK_SIZE, '\0');
  std::string plain(blocks.size(), '\0');
  aes128_decrypt(&ctx, blocks.size(), reinterpret_cast<uint8_t*>(plain.data()),
                 reinterpret_cast<const uint8_t*>(blocks.data()));
  return plain;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The first value of the key in the section, as the Windows profile reader gives it: names
// compared without case, one pair of enclosing quotes removed, cut to the reader's buffer.
std::string ProfileValue(const deployment::IniParse& ini, std::string_view section, std::string_view key) {
  for (const deployment::IniEntry& entry : ini.entries) {
    if (!EqualsIgnoringCase(entry.section, section) || !EqualsIgnoringCase(entry.key, key)) continue;
    std::string value = entry.value;
    // Only matching quotes are removed: "abc" becomes abc, while a value opened with " and closed
    // with ' is kept as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return text::TruncateGbk(value, kMaxValueBytes);
  }
  return {};
}

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

LegacyLogin DecodeLegacyLogin(std::string_view file_content, std::string_view key) {
  std::string_view content = UpToZero(file_content);
  // Content no longer than the prefix, such as a file that could not be read, gives an empty
  // login.
  if (content.size() <= kIgnoredPrefix) return {};
  std::string cipher = DecodeHex(content.substr(kIgnoredPrefix));
  std::string plain = DecryptEcb(cipher, key);
  std::string ini_bytes = DecodeHex(UpToZero(plain));
  deployment::IniParse ini = deployment::ParseIni(text::Gb18030ToUtf8Lossy(ini_bytes));
  return {ProfileValue(ini, "UserLogin", "name"), ProfileValue(ini, "UserLogin", "password")};
}

void InsertImportedAccount(CppSQLite3DB& db, const LegacyLogin& login) {
  SavedAccounts(db).SaveImported(login.name, login.password);
}

void ImportLegacyLogin(const std::filesystem::path& folder) {
  ImportLegacyLogin(ConfigDB(), folder);
}

void ImportLegacyLogin(CppSQLite3DB& db, const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "config.dat";
  LegacyLogin login = DecodeLegacyLogin(ReadWholeFile(file), deployment::Current().legacy_key);
  std::error_code ignored;
  // The file is removed before the insert, so it is gone even when the insert fails; failures of
  // the removal are ignored.
  std::filesystem::remove(file, ignored);
  try {
    InsertImportedAccount(db, login);
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("importing the saved login", error);
    // The import never stops start-up; the login window then starts without a saved account.
  }
}

}  // namespace store

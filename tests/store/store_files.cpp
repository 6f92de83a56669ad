/*
 * Inspects store files without going through the codec. It reads and writes whole files as bytes,
 * builds the RC4 key stream from the SHA-1 digest of a password, and XORs each page of a file with
 * the start of that stream. Tests chain ReadFile, DecipherPages and WriteFile, then check the
 * result with QueryPlain. QueryPlain and MakePlainDatabase call the engine's C API directly, with
 * no key.
 */
#include "store_files.h"

#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/sha1.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace storetest {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string KeyStream(std::string_view password, size_t n) {
  sha1_ctx sha;
  sha1_init(&sha);
  sha1_update(&sha, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&sha, sizeof digest, digest);
  arcfour_ctx rc4;
  // Only the first 16 of the digest's 20 bytes key RC4.
  arcfour_set_key(&rc4, 16, digest);
  std::string stream(n, '\0');
  // Enciphering zero bytes in place leaves the bare key stream.
  arcfour_crypt(&rc4, n, reinterpret_cast<uint8_t*>(stream.data()),
                reinterpret_cast<const uint8_t*>(stream.data()));
  return stream;
}

std::string DecipherPages(std::string_view file_bytes, std::string_view password, uint32_t page_size) {
  const std::string stream = KeyStream(password);
  // Bytes 16 and 17 of page 1 hold the page size, big-endian. Page 1 starts the stream, so they
  // decipher with stream bytes 16 and 17. For example 0x10 0x00 gives 4096, and a stored 1 means
  // 65536.
  if (page_size == 0 && file_bytes.size() >= 18) {
    uint32_t v = (uint32_t{static_cast<uint8_t>(file_bytes[16] ^ stream[16])} << 8) |
                 static_cast<uint8_t>(file_bytes[17] ^ stream[17]);
    page_size = v == 1 ? 65536 : v;
  }
  std::string plain(file_bytes);
  // With no size given and fewer than 18 bytes, the bytes come back unchanged.
  if (page_size == 0) return plain;
  // Each page restarts the stream, so with 1024-byte pages byte 1030 uses stream[6]. The default
  // 65536-byte stream covers the largest page.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(plain[i] ^ stream[i % page_size]);
  return plain;
}

void MakePlainDatabase(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::string QueryPlain(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // The handle may be set even when the open fails, so it is closed either way.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "<cannot open>";
  }
  std::string out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    out = std::string("<error: ") + sqlite3_errmsg(db) + ">";
  } else {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (!out.empty()) out += "|";
      const unsigned char* v = sqlite3_column_text(stmt, 0);
      out += v ? reinterpret_cast<const char*>(v) : "NULL";
    }
    // A failed step replaces any rows read so far with the engine's message.
    if (rc != SQLITE_DONE) out = std::string("<error: ") + sqlite3_errmsg(db) + ">";
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

}  // namespace storetest

#pragma once
// The store's page codec: a VFS shim over the default VFS that enciphers every page of a keyed
// database file, and the page images in its rollback journal, with RC4. The key is the first 16
// bytes of the SHA-1 digest of the password. Every page is XORed with the same key stream (its
// first page-size bytes), page 1 included, so no part of the file stays in clear; a store
// deciphers page by page with nothing but SHA-1 and RC4 and then opens as a plain SQLite file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace store::codec {

using Key = std::array<uint8_t, 16>;

// The RC4 key of a password; nullopt for an empty password (nothing is derived).
std::optional<Key> DeriveKey(std::string_view password);

// Name of the VFS every store connection opens through (registered on first use, never the
// default VFS).
const char* VfsName();

// Installs the codec on the connection's main database with the password (empty: the file stays
// unencrypted). The connection must have been opened through VfsName(). On failure returns an
// engine result code and sets *error.
int InstallKey(sqlite3* db, std::string_view password, std::string* error);

// Rewrites every page of the main database under the new password (empty: in clear), as one
// journalled transaction. On failure the file keeps its old key.
int Rekey(sqlite3* db, std::string_view password, std::string* error);

}  // namespace store::codec

// The codec's entry points, exported with C linkage.
extern "C" {
__attribute__((visibility("default"))) int sqlite3_key_interop(sqlite3* db, const void* key, int key_size);
__attribute__((visibility("default"))) int sqlite3_rekey_interop(sqlite3* db, const void* key, int key_size);
}

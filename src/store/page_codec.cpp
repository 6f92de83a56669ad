#include "store/page_codec.h"

#include <nettle/arcfour.h>
#include <nettle/memxor.h>
#include <nettle/sha1.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace store::codec {
namespace {

// Pages are at most 64 KiB; every page uses a prefix of the same key stream.
constexpr size_t kMaxPageSize = 65536;

struct KeyStream {
  uint8_t bytes[kMaxPageSize];
};
using KeyStreamPtr = std::shared_ptr<const KeyStream>;

KeyStreamPtr MakeKeyStream(const Key& key) {
  auto stream = std::make_shared<KeyStream>();
  arcfour_ctx ctx;
  arcfour_set_key(&ctx, key.size(), key.data());
  std::memset(stream->bytes, 0, kMaxPageSize);
  arcfour_crypt(&ctx, kMaxPageSize, stream->bytes, stream->bytes);
  return stream;
}

// The keys of one connection's main database; its rollback journal shares them. The read key
// deciphers the file and enciphers journal images (they hold pages as the file has them), the
// write key enciphers pages written to the file. They differ only while a rekey runs.
struct CodecState {
  KeyStreamPtr read_key;
  KeyStreamPtr write_key;
  uint32_t page_size = 0;  // 0 until learned from the file or its first write
};

enum class FileKind { Database, Journal, Other };

struct ShimFile {
  sqlite3_file base;  // first: the engine sees this
  sqlite3_file* real = nullptr;
  FileKind kind = FileKind::Other;
  const char* name = nullptr;  // a database's registry key
  std::shared_ptr<CodecState> state;
  std::vector<uint8_t> scratch;
  // A journal record's checksum covers its page image as stored, so it is translated between the
  // enciphered image in the file and the plain image the engine sees.
  sqlite3_int64 checksum_offset = -1;
  uint32_t checksum_delta = 0;
};

constexpr int AlignedShimSize() {
  return static_cast<int>((sizeof(ShimFile) + 15) & ~size_t{15});
}

// Main database files by the name pointer the engine passed to xOpen; a journal finds its
// database through sqlite3_filename_database(), which returns that same pointer.
std::mutex registry_mutex;
std::unordered_map<const char*, std::shared_ptr<CodecState>>& Registry() {
  static auto* registry = new std::unordered_map<const char*, std::shared_ptr<CodecState>>();
  return *registry;
}

sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) {
  return static_cast<sqlite3_vfs*>(vfs->pAppData);
}
ShimFile* Shim(sqlite3_file* file) {
  return reinterpret_cast<ShimFile*>(file);
}

uint32_t ValidPageSize(uint32_t v) {
  if (v == 1) v = 65536;
  if (v < 512 || v > kMaxPageSize || (v & (v - 1)) != 0) return 0;
  return v;
}

// The page size held in bytes 16-17 of the header, deciphered with the stream (positions below
// 512 lie in page 1 whatever the page size).
uint32_t HeaderPageSize(const uint8_t* bytes_16_17, const KeyStream* stream) {
  uint8_t hi = bytes_16_17[0], lo = bytes_16_17[1];
  if (stream) {
    hi ^= stream->bytes[16];
    lo ^= stream->bytes[17];
  }
  return ValidPageSize((uint32_t{hi} << 8) | lo);
}

uint32_t PageSizeFromFile(ShimFile* f) {
  CodecState& s = *f->state;
  if (s.page_size) return s.page_size;
  uint8_t raw[2];
  if (f->real->pMethods->xRead(f->real, raw, 2, 16) != SQLITE_OK) return 0;
  for (const KeyStreamPtr& key : {s.read_key, s.write_key}) {
    if (!key) continue;
    if (uint32_t size = HeaderPageSize(raw, key.get())) return s.page_size = size;
  }
  return 0;
}

// Page size for a transfer that is not page 1's header: learned, else a whole-page transfer's size.
uint32_t PageSizeFor(ShimFile* f, int amount) {
  if (uint32_t size = PageSizeFromFile(f)) return size;
  if (uint32_t size = ValidPageSize(static_cast<uint32_t>(amount))) return size;
  return 4096;
}

// XORs n bytes at file offset `offset` with the key stream, restarting it at every page.
void XorPages(uint8_t* dst, const uint8_t* src, size_t n, sqlite3_int64 offset, uint32_t page_size,
              const KeyStream& stream) {
  size_t pos = static_cast<size_t>(offset % page_size);
  while (n > 0) {
    size_t len = std::min<size_t>(n, page_size - pos);
    memxor3(dst, src, stream.bytes + pos, len);
    dst += len;
    src += len;
    n -= len;
    pos = 0;
  }
}

// A page image in a rollback journal: one whole page right after its 4-byte page number. Headers
// sit on sector boundaries and records are page size + 8 bytes long, so an image always starts 4
// bytes past a multiple of 8; nothing else the engine writes there has the size of a page.
bool IsJournalPageImage(sqlite3_int64 offset, int amount) {
  return offset % 8 == 4 && ValidPageSize(static_cast<uint32_t>(amount)) == static_cast<uint32_t>(amount);
}

// The engine's journal checksum samples every 200th byte from the end of the image.
uint32_t ChecksumSamples(const uint8_t* image, int page_size) {
  uint32_t sum = 0;
  for (int i = page_size - 200; i > 0; i -= 200) sum += image[i];
  return sum;
}

uint32_t ReadBigEndian32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

void WriteBigEndian32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v >> 24);
  b[1] = static_cast<uint8_t>(v >> 16);
  b[2] = static_cast<uint8_t>(v >> 8);
  b[3] = static_cast<uint8_t>(v);
}

uint8_t* Scratch(ShimFile* f, int amount) {
  if (f->scratch.size() < static_cast<size_t>(amount)) f->scratch.resize(amount);
  return f->scratch.data();
}

int ShimClose(sqlite3_file* file) {
  ShimFile* f = Shim(file);
  int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  if (f->kind == FileKind::Database) {
    std::lock_guard lock(registry_mutex);
    Registry().erase(f->name);
  }
  f->~ShimFile();
  return rc;
}

int DatabaseRead(ShimFile* f, uint8_t* buf, int amount, sqlite3_int64 offset) {
  int rc = f->real->pMethods->xRead(f->real, buf, amount, offset);
  const KeyStream* key = f->state->read_key.get();
  if ((rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) || !key) return rc;
  size_t valid = static_cast<size_t>(amount);
  if (rc == SQLITE_IOERR_SHORT_READ) {
    // The engine expects the missing tail as zeros: decipher only what the file held.
    sqlite3_int64 size = 0;
    if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK) return rc;
    valid = size <= offset ? 0 : static_cast<size_t>(std::min<sqlite3_int64>(amount, size - offset));
  }
  uint32_t page_size = 0;
  if (offset == 0 && valid >= 18) {
    page_size = HeaderPageSize(buf + 16, key);
    if (page_size) f->state->page_size = page_size;
  }
  if (!page_size) page_size = PageSizeFor(f, amount);
  XorPages(buf, buf, valid, offset, page_size, *key);
  return rc;
}

int DatabaseWrite(ShimFile* f, const uint8_t* buf, int amount, sqlite3_int64 offset) {
  const KeyStream* key = f->state->write_key.get();
  if (!key) return f->real->pMethods->xWrite(f->real, buf, amount, offset);
  uint32_t page_size = 0;
  if (offset == 0 && amount >= 18) {
    page_size = HeaderPageSize(buf + 16, nullptr);
    if (page_size) f->state->page_size = page_size;
  }
  if (!page_size) page_size = PageSizeFor(f, amount);
  uint8_t* out = Scratch(f, amount);
  XorPages(out, buf, amount, offset, page_size, *key);
  return f->real->pMethods->xWrite(f->real, out, amount, offset);
}

int JournalRead(ShimFile* f, uint8_t* buf, int amount, sqlite3_int64 offset) {
  int rc = f->real->pMethods->xRead(f->real, buf, amount, offset);
  const KeyStream* key = f->state->read_key.get();
  if (rc != SQLITE_OK || !key) return rc;
  if (IsJournalPageImage(offset, amount)) {
    uint32_t stored = ChecksumSamples(buf, amount);
    memxor(buf, key->bytes, amount);
    f->checksum_offset = offset + amount;
    f->checksum_delta = stored - ChecksumSamples(buf, amount);
  } else if (amount == 4 && offset == f->checksum_offset) {
    WriteBigEndian32(buf, ReadBigEndian32(buf) - f->checksum_delta);
    f->checksum_offset = -1;
  }
  return rc;
}

int JournalWrite(ShimFile* f, const uint8_t* buf, int amount, sqlite3_int64 offset) {
  const KeyStream* key = f->state->read_key.get();
  if (!key) return f->real->pMethods->xWrite(f->real, buf, amount, offset);
  if (IsJournalPageImage(offset, amount)) {
    uint8_t* out = Scratch(f, amount);
    memxor3(out, buf, key->bytes, amount);
    f->checksum_offset = offset + amount;
    f->checksum_delta = ChecksumSamples(out, amount) - ChecksumSamples(buf, amount);
    return f->real->pMethods->xWrite(f->real, out, amount, offset);
  }
  if (amount == 4 && offset == f->checksum_offset) {
    uint8_t checksum[4];
    WriteBigEndian32(checksum, ReadBigEndian32(buf) + f->checksum_delta);
    f->checksum_offset = -1;
    return f->real->pMethods->xWrite(f->real, checksum, 4, offset);
  }
  return f->real->pMethods->xWrite(f->real, buf, amount, offset);
}

int ShimRead(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset) {
  ShimFile* f = Shim(file);
  auto* bytes = static_cast<uint8_t*>(buf);
  switch (f->kind) {
    case FileKind::Database:
      return DatabaseRead(f, bytes, amount, offset);
    case FileKind::Journal:
      return JournalRead(f, bytes, amount, offset);
    case FileKind::Other:
      break;
  }
  return f->real->pMethods->xRead(f->real, buf, amount, offset);
}

int ShimWrite(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset) {
  ShimFile* f = Shim(file);
  const auto* bytes = static_cast<const uint8_t*>(buf);
  switch (f->kind) {
    case FileKind::Database:
      return DatabaseWrite(f, bytes, amount, offset);
    case FileKind::Journal:
      return JournalWrite(f, bytes, amount, offset);
    case FileKind::Other:
      break;
  }
  return f->real->pMethods->xWrite(f->real, buf, amount, offset);
}

int ShimTruncate(sqlite3_file* file, sqlite3_int64 size) {
  ShimFile* f = Shim(file);
  return f->real->pMethods->xTruncate(f->real, size);
}
int ShimSync(sqlite3_file* file, int flags) {
  ShimFile* f = Shim(file);
  return f->real->pMethods->xSync(f->real, flags);
}
int ShimFileSize(sqlite3_file* file, sqlite3_int64* size) {
  ShimFile* f = Shim(file);
  return f->real->pMethods->xFileSize(f->real, size);
}
int ShimLock(sqlite3_file* file, int level) {
  ShimFile* f = Shim(file);
  return f->real->pMethods->xLock(f->real, level);
}
int ShimUnlock(sqlite3_file* file, int level) {
  ShimFile* f = Shim(file);
  return f->real->pMethods->xUnlock(f->real, level);
}
int ShimCheckReservedLock(sqlite3_file* file, int* out) {
  ShimFile* f = Shim(file);
  return f->real->pMethods->xCheckReservedLock(f->real, out);
}
int ShimFileControl(sqlite3_file* file, int op, void* arg) {
  ShimFile* f = Shim(file);
  return f->real->pMethods->xFileControl(f->real, op, arg);
}
int ShimSectorSize(sqlite3_file* file) {
  ShimFile* f = Shim(file);
  return f->real->pMethods->xSectorSize(f->real);
}
int ShimDeviceCharacteristics(sqlite3_file* file) {
  ShimFile* f = Shim(file);
  return f->real->pMethods->xDeviceCharacteristics(f->real);
}

// Version 1 methods: no shared memory (no WAL file beside the store, which the codec would not
// cover) and no memory-mapped reads (they would bypass the decipherment).
const sqlite3_io_methods kShimMethods = {
    1,
    ShimClose,
    ShimRead,
    ShimWrite,
    ShimTruncate,
    ShimSync,
    ShimFileSize,
    ShimLock,
    ShimUnlock,
    ShimCheckReservedLock,
    ShimFileControl,
    ShimSectorSize,
    ShimDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int ShimOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* f = new (file) ShimFile();
  f->base.pMethods = nullptr;
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + AlignedShimSize());
  std::memset(f->real, 0, RealVfs(vfs)->szOsFile);
  int rc = RealVfs(vfs)->xOpen(RealVfs(vfs), name, f->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods) f->real->pMethods->xClose(f->real);
    f->~ShimFile();
    file->pMethods = nullptr;
    return rc;
  }
  if (name && (flags & SQLITE_OPEN_MAIN_DB)) {
    f->kind = FileKind::Database;
    f->name = name;
    f->state = std::make_shared<CodecState>();
    std::lock_guard lock(registry_mutex);
    Registry()[name] = f->state;
  } else if (name && (flags & SQLITE_OPEN_MAIN_JOURNAL)) {
    std::lock_guard lock(registry_mutex);
    auto it = Registry().find(sqlite3_filename_database(name));
    if (it != Registry().end()) {
      f->kind = FileKind::Journal;
      f->state = it->second;
    }
  }
  f->base.pMethods = &kShimMethods;
  return SQLITE_OK;
}

int ShimDelete(sqlite3_vfs* vfs, const char* name, int sync_dir) {
  return RealVfs(vfs)->xDelete(RealVfs(vfs), name, sync_dir);
}
int ShimAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return RealVfs(vfs)->xAccess(RealVfs(vfs), name, flags, out);
}
int ShimFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return RealVfs(vfs)->xFullPathname(RealVfs(vfs), name, n, out);
}
void* ShimDlOpen(sqlite3_vfs* vfs, const char* name) {
  return RealVfs(vfs)->xDlOpen(RealVfs(vfs), name);
}
void ShimDlError(sqlite3_vfs* vfs, int n, char* out) {
  RealVfs(vfs)->xDlError(RealVfs(vfs), n, out);
}
void (*ShimDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return RealVfs(vfs)->xDlSym(RealVfs(vfs), handle, symbol);
}
void ShimDlClose(sqlite3_vfs* vfs, void* handle) {
  RealVfs(vfs)->xDlClose(RealVfs(vfs), handle);
}
int ShimRandomness(sqlite3_vfs* vfs, int n, char* out) {
  return RealVfs(vfs)->xRandomness(RealVfs(vfs), n, out);
}
int ShimSleep(sqlite3_vfs* vfs, int micros) {
  return RealVfs(vfs)->xSleep(RealVfs(vfs), micros);
}
int ShimCurrentTime(sqlite3_vfs* vfs, double* out) {
  return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out);
}
int ShimGetLastError(sqlite3_vfs* vfs, int n, char* out) {
  return RealVfs(vfs)->xGetLastError(RealVfs(vfs), n, out);
}
int ShimCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return RealVfs(vfs)->xCurrentTimeInt64(RealVfs(vfs), out);
}

constexpr const char* kVfsName = "vovuzozo-store";

sqlite3_vfs* RegisterVfs() {
  sqlite3_initialize();
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  if (!real) return nullptr;
  auto* vfs = new sqlite3_vfs();
  vfs->iVersion = 2;
  vfs->szOsFile = AlignedShimSize() + real->szOsFile;
  vfs->mxPathname = real->mxPathname;
  vfs->zName = kVfsName;
  vfs->pAppData = real;
  vfs->xOpen = ShimOpen;
  vfs->xDelete = ShimDelete;
  vfs->xAccess = ShimAccess;
  vfs->xFullPathname = ShimFullPathname;
  vfs->xDlOpen = ShimDlOpen;
  vfs->xDlError = ShimDlError;
  vfs->xDlSym = ShimDlSym;
  vfs->xDlClose = ShimDlClose;
  vfs->xRandomness = ShimRandomness;
  vfs->xSleep = ShimSleep;
  vfs->xCurrentTime = ShimCurrentTime;
  vfs->xGetLastError = ShimGetLastError;
  vfs->xCurrentTimeInt64 = real->iVersion >= 2 && real->xCurrentTimeInt64 ? ShimCurrentTimeInt64 : nullptr;
  if (sqlite3_vfs_register(vfs, 0) != SQLITE_OK) return nullptr;
  return vfs;
}

std::shared_ptr<CodecState> StateOf(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      file->pMethods != &kShimMethods) {
    return nullptr;
  }
  return Shim(file)->state;
}

// Copies every page of main into memory and back, so that each page passes the pager once more:
// its old image goes to the journal under the read key, the page to the file under the write key.
// restore_keys runs before a failed copy is rolled back, so the rollback writes old-key pages.
int RewriteAllPages(sqlite3* db, const std::function<void()>& restore_keys, std::string* error) {
  // The in-memory copy is private to this call and this thread: without a mutex of its own, the
  // two backups (store to copy, copy to store) take only the store's lock, in one order.
  sqlite3* memory = nullptr;
  int rc = sqlite3_open_v2(":memory:", &memory,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* copy = sqlite3_backup_init(memory, "main", db, "main");
    if (!copy) {
      rc = sqlite3_errcode(memory);
      *error = sqlite3_errmsg(memory);
    } else {
      sqlite3_backup_step(copy, -1);
      rc = sqlite3_backup_finish(copy);
      if (rc != SQLITE_OK) *error = sqlite3_errmsg(memory);
    }
  } else {
    *error = "out of memory";
  }
  if (rc != SQLITE_OK) {
    restore_keys();
    sqlite3_close(memory);
    return rc;
  }
  sqlite3_backup* back = sqlite3_backup_init(db, "main", memory, "main");
  if (!back) {
    rc = sqlite3_errcode(db);
    *error = sqlite3_errmsg(db);
    restore_keys();
  } else {
    rc = sqlite3_backup_step(back, -1);
    if (rc != SQLITE_DONE) restore_keys();
    rc = sqlite3_backup_finish(back);
    if (rc != SQLITE_OK) *error = sqlite3_errmsg(db);
  }
  sqlite3_close(memory);
  return rc;
}

}  // namespace

std::optional<Key> DeriveKey(std::string_view password) {
  if (password.empty()) return std::nullopt;
  sha1_ctx ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&ctx, sizeof digest, digest);
  Key key;
  std::memcpy(key.data(), digest, key.size());
  return key;
}

const char* VfsName() {
  static sqlite3_vfs* vfs = RegisterVfs();
  return vfs ? kVfsName : nullptr;
}

int InstallKey(sqlite3* db, std::string_view password, std::string* error) {
  std::shared_ptr<CodecState> state = StateOf(db);
  if (!state) {
    *error = "database was not opened through the store's file layer";
    return SQLITE_MISUSE;
  }
  std::optional<Key> key = DeriveKey(password);
  if (!key) return SQLITE_OK;  // no key: the file stays in clear
  KeyStreamPtr stream = MakeKeyStream(*key);
  state->read_key = stream;
  state->write_key = stream;
  state->page_size = 0;
  // Statement journals hold page images too: keep them in memory rather than in temp files.
  sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
  return SQLITE_OK;
}

int Rekey(sqlite3* db, std::string_view password, std::string* error) {
  std::shared_ptr<CodecState> state = StateOf(db);
  if (!state) {
    *error = "database was not opened through the store's file layer";
    return SQLITE_MISUSE;
  }
  std::optional<Key> key = DeriveKey(password);
  if (!key && !state->read_key && !state->write_key) return SQLITE_OK;
  state->write_key = key ? MakeKeyStream(*key) : nullptr;
  state->page_size = 0;
  int rc = RewriteAllPages(
      db, [&] { state->write_key = state->read_key; }, error);
  if (rc == SQLITE_OK) state->read_key = state->write_key;
  return rc;
}

}  // namespace store::codec

extern "C" int sqlite3_key_interop(sqlite3* db, const void* key, int key_size) {
  std::string error;
  std::string_view password =
      key && key_size > 0 ? std::string_view(static_cast<const char*>(key), key_size) : std::string_view();
  return store::codec::InstallKey(db, password, &error);
}

extern "C" int sqlite3_rekey_interop(sqlite3* db, const void* key, int key_size) {
  std::string error;
  std::string_view password =
      key && key_size > 0 ? std::string_view(static_cast<const char*>(key), key_size) : std::string_view();
  return store::codec::Rekey(db, password, &error);
}

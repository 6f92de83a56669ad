// The page codec: what reaches the file and the journal, and that it reads back.
#include "store/page_codec.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "store/cppsqlite3.h"
#include "store_files.h"
#include "support/isolation.h"

namespace {

using storetest::DecipherPages;
using storetest::KeyStream;
using storetest::QueryPlain;
using storetest::ReadFile;
using storetest::WriteFile;

// The constructor that takes a length keeps the trailing zero byte, giving the whole 16-byte
// header of a plain SQLite file.
const std::string kHeader("SQLite format 3\0", 16);
const char* kPassword = "482605317";

std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

std::string Error(const std::function<void()>& action) {
  try {
    action();
  } catch (const CppSQLite3Exception& e) {
    return e.errorMessage();
  }
  return "<no exception>";
}

TEST(PageCodecTest, KeyIsTheStartOfTheSha1Digest) {
  // The key is the first 16 bytes of the 20-byte SHA-1 digest, which is 32 of its 40 hex digits.
  auto key = store::codec::DeriveKey(kPassword);
  ASSERT_TRUE(key);
  // sha1("482605317") = 02b5ac9c1e074de32e2178cfdb3b9298c9abd690
  EXPECT_EQ(Hex(key->data(), key->size()), "02b5ac9c1e074de32e2178cfdb3b9298");
  // An empty password gives no key at all.
  EXPECT_FALSE(store::codec::DeriveKey(""));
}

TEST(PageCodecTest, EveryPageIsEncipheredWithTheSameStream) {
  const auto file = testsupport::MakeTempDir("codec") / "s.db";
  {
    CppSQLite3DB db;
    db.open(file.string(), kPassword);
    db.execDML("create table a (v TEXT)");
    db.execDML("create table b (v TEXT)");
    db.execDML("insert into a values (?)", {"same row"});
    db.execDML("insert into b values (?)", {"same row"});
  }
  const std::string raw = ReadFile(file);
  // With the default 4096-byte page the file holds page 1 for the schema plus one root page for
  // each table.
  ASSERT_EQ(raw.size(), 3u * 4096);
  EXPECT_NE(raw.substr(0, 16), kHeader);
  EXPECT_EQ(raw.find("same row"), std::string::npos);
  EXPECT_EQ(raw.find("create table"), std::string::npos);
  // Page 1, header included, is the plain page XOR the start of the key stream.
  const std::string stream = KeyStream(kPassword, 4096);
  std::string page1 = raw.substr(0, 4096);
  for (size_t i = 0; i < page1.size(); ++i) page1[i] ^= stream[i];
  EXPECT_EQ(page1.substr(0, 16), kHeader);
  // The tables' root pages (2 and 3) hold equal rows, so they are equal in the file as well.
  EXPECT_EQ(raw.substr(4096, 4096), raw.substr(8192, 4096));
  EXPECT_NE(DecipherPages(raw, kPassword).find("same row"), std::string::npos);
}

TEST(PageCodecTest, DecipheredStoreOpensAsPlainSqlite) {
  for (int page_size : {512, 1024, 4096, 65536}) {
    const auto dir = testsupport::MakeTempDir("size" + std::to_string(page_size));
    {
      CppSQLite3DB db;
      db.open((dir / "s.db").string(), kPassword);
      // The page size is set before the first table is written, so it applies from the start.
      db.execDML("PRAGMA page_size=" + std::to_string(page_size));
      db.execDML("create table t (n INT, s TEXT)");
      db.execDML("begin");
      // Rows 0 to 299 sum to 44850. Deleting every multiple of 3 removes 100 rows summing to
      // 14850, which leaves 200 rows summing to 30000. The delete and the VACUUM make the engine
      // move and rewrite pages.
      for (int i = 0; i < 300; ++i)
        db.execDML("insert into t values (?, ?)", {i, std::string(100, 'a' + i % 26)});
      db.execDML("commit");
      db.execDML("delete from t where n % 3 = 0");
      db.execDML("VACUUM");
    }
    const std::string raw = ReadFile(dir / "s.db");
    EXPECT_EQ(raw.size() % page_size, 0u);
    // The page size is passed in here. Without it DecipherPages reads the size from the header,
    // where 65536 is stored as 1.
    WriteFile(dir / "plain.db", DecipherPages(raw, kPassword, page_size));
    // A plain engine with no codec must find a sound file, which shows every page was enciphered
    // with the same stream.
    EXPECT_EQ(QueryPlain(dir / "plain.db", "PRAGMA integrity_check"), "ok") << page_size;
    EXPECT_EQ(QueryPlain(dir / "plain.db", "select count(*) || ',' || sum(n) from t"), "200,30000")
        << page_size;
    EXPECT_EQ(QueryPlain(dir / "plain.db", "PRAGMA page_size"), std::to_string(page_size));
  }
}

TEST(PageCodecTest, VacuumCanChangeThePageSize) {
  const auto dir = testsupport::MakeTempDir("vacuum");
  CppSQLite3DB db;
  db.open((dir / "s.db").string(), kPassword);
  db.execDML("create table t (n INT, s TEXT)");
  for (int i = 0; i < 100; ++i) db.execDML("insert into t values (?, 'row')", {i});
  // On an existing file a new page size takes effect only through VACUUM, which rebuilds every
  // page.
  db.execDML("PRAGMA page_size=1024");
  db.execDML("VACUUM");
  EXPECT_EQ(db.execScalar("PRAGMA page_size"), 1024);
  db.close();
  db.open((dir / "s.db").string(), kPassword);
  // The reopened connection reads the 1024-byte pages with the same key. The values 0 to 99 sum to
  // 4950.
  EXPECT_EQ(db.execScalar("select sum(n) from t"), 4950);
  db.close();
  // No page size is given here, so DecipherPages reads 1024 from the deciphered header.
  WriteFile(dir / "plain.db", DecipherPages(ReadFile(dir / "s.db"), kPassword));
  EXPECT_EQ(QueryPlain(dir / "plain.db", "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(QueryPlain(dir / "plain.db", "PRAGMA page_size"), "1024");
}

TEST(PageCodecTest, WrongOrMissingKeyFailsAtTheFirstRead) {
  const auto dir = testsupport::MakeTempDir("keys");
  // The two cases are a plain file opened with a key and a keyed file opened with another key.
  storetest::MakePlainDatabase(dir / "plain.db", "create table t (n); insert into t values (1);");
  {
    CppSQLite3DB db;
    db.open((dir / "keyed.db").string(), kPassword);
    db.execDML("create table t (n)");
  }
  // The engine's own wording ("file is encrypted or is not a database" in older releases).
  const std::string engine_message = sqlite3_errstr(SQLITE_NOTADB);
  // The wrapper has no name for SQLITE_NOTADB (26), so the message shows it as UNKNOWN_ERROR.
  const std::string not_a_database = "UNKNOWN_ERROR[26]: " + engine_message;
  struct Case {
    const char* file;
    const char* key;
  };
  for (const Case& c : {Case{"plain.db", kPassword}, Case{"keyed.db", "other"}}) {
    CppSQLite3DB db;
    db.open((dir / c.file).string(), c.key);  // not detected at open
    EXPECT_EQ(Error([&] { db.execScalar("select count(*) from t"); }), not_a_database) << c.file;
  }
  CppSQLite3DB db;
  // Opened with no key, the keyed file fails in the same way. This holds through the wrapper and
  // through the plain engine, whose error comes from reading the schema while preparing.
  db.open((dir / "keyed.db").string());
  EXPECT_EQ(Error([&] { db.tableExists("t"); }), not_a_database);
  EXPECT_EQ(QueryPlain(dir / "keyed.db", "select count(*) from t"), "<error: " + engine_message + ">");
}

// A process that dies inside a transaction leaves pages of the transaction in the file and the
// old images in the journal; the next open rolls the file back to the last commit.
TEST(PageCodecTest, HotJournalRollsBackAfterACrash) {
  const auto dir = testsupport::MakeTempDir("crash");
  const auto file = dir / "s.db";
  {
    CppSQLite3DB db;
    db.open(file.string(), kPassword);
    db.execDML("create table t (n INT, s TEXT)");
    db.execDML("begin");
    // 2000 rows spread over many pages, far more than the child's five-page cache can hold.
    for (int i = 0; i < 2000; ++i) db.execDML("insert into t values (?, ?)", {i, "committed-row"});
    db.execDML("commit");
  }
  const std::string committed = ReadFile(file);

  // The child does the uncommitted work so the parent can look at what a crash leaves behind. Only
  // the child reaches _exit.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CppSQLite3DB db;
    db.open(file.string(), kPassword);
    db.execDML("PRAGMA cache_size=5");  // spill dirty pages into the file before the commit
    db.execDML("begin");
    db.execDML("update t set s = 'uncommitted-change-that-is-longer'");
    db.execDML("insert into t values (-1, 'uncommitted')");
    // _exit runs no destructors, so the open transaction and its journal stay exactly as they
    // were.
    _exit(0);  // no commit, no rollback, no close
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A failed statement in the child would throw, and an uncaught exception does not end in a
  // normal exit. Exit status 0 therefore also shows every statement ran.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::string journal = ReadFile(dir / "s.db-journal");
  // Anything larger than one page means the journal holds at least one page record after its
  // header.
  ASSERT_GT(journal.size(), 4096u);
  EXPECT_NE(ReadFile(file), committed);  // the crash left changed pages behind
  // The journal's page images are enciphered with the key, like the file's pages.
  EXPECT_EQ(journal.find("committed-row"), std::string::npos);
  auto be32 = [&](size_t at) {
    return (uint32_t{uint8_t(journal[at])} << 24) | (uint32_t{uint8_t(journal[at + 1])} << 16) |
           (uint32_t{uint8_t(journal[at + 2])} << 8) | uint8_t(journal[at + 3]);
  };
  // The journal header fields are big-endian: the checksum nonce sits at byte 12, the sector size
  // at 20 and the page size at 24.
  const uint32_t nonce = be32(12), sector = be32(20), page_size = be32(24);
  ASSERT_EQ(page_size, 4096u);
  // The first record starts one sector into the journal. It holds a 4-byte page number, then the
  // page image, then a 4-byte checksum.
  const std::string image = journal.substr(sector + 4, page_size);
  const std::string stream = KeyStream(kPassword, page_size);
  std::string plain = image;
  for (size_t i = 0; i < plain.size(); ++i) plain[i] ^= stream[i];
  // It is the committed image of the page whose number precedes it.
  const uint32_t page_number = be32(sector);
  ASSERT_GE(page_number, 1u);
  EXPECT_EQ(plain, DecipherPages(committed, kPassword).substr((page_number - 1) * page_size, page_size));
  // Its checksum covers the image as stored, as the engine's own codecs lay journals out.
  uint32_t checksum = nonce;
  // The sum starts from the nonce and adds one byte every 200 bytes back from the end of the page.
  // For 4096 that means offsets 3896, 3696 and so on down to 96: twenty bytes.
  for (int i = static_cast<int>(page_size) - 200; i > 0; i -= 200) checksum += uint8_t(image[i]);
  EXPECT_EQ(be32(sector + 4 + page_size), checksum);

  CppSQLite3DB db;
  db.open(file.string(), kPassword);
  // Reopening finds the hot journal and writes back the old images. All 2000 rows keep their
  // committed text, and the -1 row is gone.
  EXPECT_EQ(db.execScalar("select count(*) from t where s = 'committed-row'"), 2000);
  EXPECT_EQ(db.execScalar("select count(*) from t"), 2000);
  CppSQLite3Query check = db.execQuery("PRAGMA integrity_check");
  EXPECT_EQ(check.getStringField(0), "ok");
  check.finalize();
  db.close();
  // After the rollback the file matches the committed file byte for byte.
  EXPECT_EQ(ReadFile(file), committed);
}

TEST(PageCodecTest, RekeyRewritesEveryPage) {
  const auto dir = testsupport::MakeTempDir("rekey");
  const auto file = dir / "s.db";
  auto fill = [&](CppSQLite3DB& db) {
    db.execDML("create table t (n INT, s TEXT)");
    db.execDML("begin");
    for (int i = 0; i < 500; ++i) db.execDML("insert into t values (?, ?)", {i, "row text"});
    db.execDML("commit");
  };
  auto rekey = [](CppSQLite3DB& db, const std::string& key) {
    // Rekeys the open connection through the exported entry point, passing the key's length
    // explicitly.
    return sqlite3_rekey_interop(db.handle(), key.data(), static_cast<int>(key.size()));
  };
  auto count_with = [&](const char* key) {
    CppSQLite3DB db;
    db.open(file.string(), key);
    return db.execScalar("select count(*) from t where s = 'row text'");
  };

  CppSQLite3DB db;
  db.open(file.string(), kPassword);
  fill(db);
  ASSERT_EQ(rekey(db, "new password"), SQLITE_OK);
  EXPECT_EQ(db.execScalar("select count(*) from t"), 500);  // the connection reads on
  db.close();
  EXPECT_EQ(count_with("new password"), 500);
  // The old key now fails at the first read, so count_with throws.
  EXPECT_NE(Error([&] { count_with(kPassword); }), "<no exception>");
  // Deciphering with the new key gives a sound plain file, so every page was rewritten under that
  // key.
  WriteFile(dir / "plain.db", DecipherPages(ReadFile(file), "new password"));
  EXPECT_EQ(QueryPlain(dir / "plain.db", "PRAGMA integrity_check"), "ok");

  // To no key: the file becomes an ordinary SQLite file.
  db.open(file.string(), "new password");
  // An empty key turns the codec off and writes every page in the clear.
  ASSERT_EQ(rekey(db, ""), SQLITE_OK);
  db.close();
  EXPECT_EQ(QueryPlain(file, "select count(*) from t"), "500");
  EXPECT_EQ(ReadFile(file).substr(0, 16), kHeader);

  // And from no key back to a key.
  db.open(file.string());
  // Rekeying a connection that was opened with no key enciphers every page again.
  ASSERT_EQ(rekey(db, kPassword), SQLITE_OK);
  db.close();
  EXPECT_NE(ReadFile(file).substr(0, 16), kHeader);
  EXPECT_EQ(count_with(kPassword), 500);
  EXPECT_EQ(ReadFile(file).find("row text"), std::string::npos);
}

TEST(PageCodecTest, FailedRekeyKeepsTheOldKey) {
  const auto file = testsupport::MakeTempDir("rekeyfail") / "s.db";
  CppSQLite3DB db;
  db.open(file.string(), kPassword);
  db.execDML("create table t (n INT)");
  db.execDML("begin");
  db.execDML("insert into t values (1)");
  std::string error;
  // The rekey is refused while a transaction is open, and it fills in error. The transaction
  // carries on, and the old key still opens the file afterwards: 1 + 2 = 3.
  EXPECT_NE(store::codec::Rekey(db.handle(), "new password", &error), SQLITE_OK);  // inside a transaction
  EXPECT_FALSE(error.empty());
  db.execDML("insert into t values (2)");
  db.execDML("commit");
  db.close();
  db.open(file.string(), kPassword);
  EXPECT_EQ(db.execScalar("select sum(n) from t"), 3);
}

TEST(PageCodecTest, KeyEntryPointNeedsAStoreConnection) {
  sqlite3* plain = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
  // A connection opened directly through sqlite3_open is refused with SQLITE_MISUSE. 9 is the
  // length of kPassword.
  EXPECT_EQ(sqlite3_key_interop(plain, kPassword, 9), SQLITE_MISUSE);
  sqlite3_close(plain);

  const auto file = testsupport::MakeTempDir("entry") / "s.db";
  CppSQLite3DB db;
  db.open(file.string());
  // A wrapper connection opened with no key accepts a key before its first write. The table is
  // then written enciphered, and page 1 deciphers to the plain header.
  ASSERT_EQ(sqlite3_key_interop(db.handle(), kPassword, 9), SQLITE_OK);
  db.execDML("create table t (n)");
  db.close();
  EXPECT_EQ(DecipherPages(ReadFile(file), kPassword).substr(0, 16), kHeader);
}

}  // namespace

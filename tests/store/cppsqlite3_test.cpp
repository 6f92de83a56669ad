// The connection wrapper: its errors, NULL defaults, bound values and the store's text encoding.
#include "store/cppsqlite3.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/isolation.h"

namespace {

// Runs the action and returns the full message of the wrapper exception. It returns "<no
// exception>" if the action returns normally. Exceptions of any other type pass through to the
// test.
std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const CppSQLite3Exception& e) {
    return e.errorMessage();
  }
  return "<no exception>";
}

class WrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test in the fixture starts from a new file in a temporary directory, opened with no
    // key.
    db_.open((testsupport::MakeTempDir("db") / "w.db").string());
    // id is an INTEGER PRIMARY KEY, so it is the rowid and lastRowId() returns it. The lengths
    // written after INT and TEXT set no limit in SQLite.
    db_.execDML("create table t (id INTEGER PRIMARY KEY, n INT(4), s TEXT(50))");
  }
  CppSQLite3DB db_;
};

TEST(CppSQLite3ExceptionTest, MessageNamesTheCode) {
  struct Case {
    int code;
    const char* message;
  };
  // Each message reads NAME[code]: text. Codes the wrapper has no name for, such as 26 and -1,
  // read UNKNOWN_ERROR, while 1000 is the wrapper's own code.
  const Case cases[] = {
      {0, "SQLITE_OK[0]: x"},           {1, "SQLITE_ERROR[1]: x"},    {5, "SQLITE_BUSY[5]: x"},
      {19, "SQLITE_CONSTRAINT[19]: x"}, {25, "SQLITE_RANGE[25]: x"},  {26, "UNKNOWN_ERROR[26]: x"},
      {100, "SQLITE_ROW[100]: x"},      {101, "SQLITE_DONE[101]: x"}, {1000, "CPPSQLITE_ERROR[1000]: x"},
      {-1, "UNKNOWN_ERROR[-1]: x"},
  };
  for (const Case& c : cases) {
    CppSQLite3Exception e(c.code, "x");
    EXPECT_EQ(e.errorCode(), c.code);
    EXPECT_EQ(e.errorMessage(), c.message);
  }
}

TEST(CppSQLite3DBTest, ClosedConnectionRefusesEveryOperation) {
  CppSQLite3DB db;
  const std::string closed = "CPPSQLITE_ERROR[1000]: Database not open";
  // The open check comes before any engine call, so all four entry points give the same wrapper
  // error.
  EXPECT_EQ(Message([&] { db.execDML("select 1"); }), closed);
  EXPECT_EQ(Message([&] { db.execQuery("select 1"); }), closed);
  EXPECT_EQ(Message([&] { db.execScalar("select 1"); }), closed);
  EXPECT_EQ(Message([&] { db.tableExists("t"); }), closed);
  db.close();  // closing a closed connection never throws
}

TEST(CppSQLite3DBTest, OpenFailureCarriesTheEngineMessage) {
  CppSQLite3DB db;
  // The parent directory does not exist, so the engine cannot create the file. Its code 14 and its
  // wording pass through unchanged, and the connection stays closed.
  std::string message = Message([&] { db.open((testsupport::CaseDir() / "missing" / "x.db").string()); });
  EXPECT_EQ(message, "SQLITE_CANTOPEN[14]: unable to open database file");
  EXPECT_FALSE(db.isOpen());
}

TEST_F(WrapperTest, WrapperAndEngineErrors) {
  CppSQLite3Query finalised = db_.execQuery("select * from t");
  finalised.finalize();
  // This row takes id 1, which the constraint case repeats later. It also gives row a current row,
  // so field lookups reach the name and index checks.
  db_.execDML("insert into t (n, s) values (1, 'a')");
  CppSQLite3Query row = db_.execQuery("select n, s from t");

  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message;
  };
  // Field names must match exactly: "N" fails where "n" works. With two columns the valid indexes
  // are 0 and 1. Engine failures keep the engine's code and text. Text holding two statements is
  // refused outright.
  const Case cases[] = {
      {"finalised cursor", [&] { finalised.eof(); }, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"},
      {"finalised next", [&] { finalised.nextRow(); }, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"},
      {"unknown name", [&] { row.getIntField("nope"); },
       "CPPSQLITE_ERROR[1000]: Invalid field name requested"},
      {"name is exact", [&] { row.getIntField("N"); }, "CPPSQLITE_ERROR[1000]: Invalid field name requested"},
      {"index too big", [&] { row.getIntField(2); }, "CPPSQLITE_ERROR[1000]: Invalid field index requested"},
      {"negative index", [&] { row.getStringField(-1); },
       "CPPSQLITE_ERROR[1000]: Invalid field index requested"},
      {"scalar without row", [&] { db_.execScalar("select n from t where n = 99"); },
       "CPPSQLITE_ERROR[1000]: Invalid scalar query"},
      {"no such table", [&] { db_.execDML("insert into missing values (1)"); },
       "SQLITE_ERROR[1]: no such table: missing"},
      {"syntax", [&] { db_.execQuery("selec 1"); }, "SQLITE_ERROR[1]: near \"selec\": syntax error"},
      {"constraint", [&] { db_.execDML("insert into t (id) values (1)"); },
       "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.id"},
      {"too few values", [&] { db_.execDML("insert into t (n) values (?)"); },
       "SQLITE_RANGE[25]: Statement has 1 parameters, 0 given"},
      {"second statement", [&] { db_.execDML("delete from t; drop table t"); },
       "CPPSQLITE_ERROR[1000]: Only one statement is allowed"},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(c.action), c.message) << c.what;
  row.finalize();
  // t still exists, so the second statement of the refused two-statement text never ran.
  EXPECT_TRUE(db_.tableExists("t"));
}

TEST_F(WrapperTest, NullReadsGiveTheCallersDefault) {
  // Ordered by id, the NULL row comes first. The second row holds 0 and an empty string, which are
  // values rather than NULL, so they win over the defaults.
  db_.execDML("insert into t (n, s) values (NULL, NULL)");
  db_.execDML("insert into t (n, s) values (0, '')");
  CppSQLite3Query q = db_.execQuery("select n, s from t order by id");
  EXPECT_EQ(q.getIntField("n", -7), -7);
  EXPECT_EQ(q.getStringField("s", "none"), "none");
  EXPECT_TRUE(q.fieldIsNull("n"));
  q.nextRow();
  EXPECT_EQ(q.getIntField("n", -7), 0);
  EXPECT_EQ(q.getStringField("s", "none"), "");
  q.nextRow();
  EXPECT_TRUE(q.eof());
  q.finalize();
}

TEST_F(WrapperTest, BoundValuesComeBackUnchanged) {
  // The values hold a quote, a comment marker, a statement separator, a double quote, non-ASCII
  // text, a backslash, a format specifier, or nothing at all. Bound as parameters, each must be
  // stored and found again byte for byte.
  const std::string values[] = {
      "O'Brien", "'); drop table t; --", "a -- b", "x; y;", "\"quoted\"", "宋体'测试",
      "",        "back\\slash",          "%s%d",
  };
  for (const std::string& v : values) {
    // execDML returns the number of rows it changed: one for each insert.
    EXPECT_EQ(db_.execDML("insert into t (n, s) values (?, ?)", {7, v}), 1);
    int64_t id = db_.lastRowId();
    CppSQLite3Query q = db_.execQuery("select s from t where id = ?", {id});
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.getStringField("s"), v);
    q.finalize();
    // All the values differ, so exactly one row matches each. For the empty string this also shows
    // it was stored as '' and not as NULL.
    EXPECT_EQ(db_.execScalar("select count(*) from t where s = ?", {v}), 1) << v;
  }
  EXPECT_TRUE(db_.tableExists("t"));
  // Every inserted row has n = 7, so the update changes one row per value, nine in all.
  EXPECT_EQ(db_.execDML("update t set n = ? where n = ?", {8, 7}), static_cast<int>(std::size(values)));
}

TEST_F(WrapperTest, TextIsKeptAsGb18030) {
  // hex(s) reports the bytes as stored: four of them, two per character, for both the bound value
  // and the literal. Reading s converts them back to UTF-8.
  db_.execDML("insert into t (s) values (?)", {"宋体"});
  db_.execDML("insert into t (s) values ('宋体')");  // a literal is converted with the statement
  CppSQLite3Query q = db_.execQuery("select hex(s) as h, s from t order by id");
  for (int row = 0; row < 2; ++row) {
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.getStringField("h"), "CBCECCE5");
    EXPECT_EQ(q.getStringField("s"), "宋体");
    q.nextRow();
  }
  q.finalize();
  // Bytes that are not GB18030 (written by something else) still read as text.
  db_.execDML("insert into t (s) values (x'FF41')");
  EXPECT_EQ(db_.execQuery("select s from t where id = 3").getStringField("s"),
            "\xEF\xBF\xBD"
            "A");
}

TEST_F(WrapperTest, CursorWalksRowsAndMoves) {
  // The rows hold 10, 20 and 30, which are summed by column index rather than by name.
  for (int i = 1; i <= 3; ++i) db_.execDML("insert into t (n) values (?)", {i * 10});
  CppSQLite3Query q = db_.execQuery("select n from t order by n");
  int sum = 0;
  while (!q.eof()) {
    sum += q.getIntField(0);
    q.nextRow();
  }
  EXPECT_EQ(sum, 60);
  CppSQLite3Query other = db_.execQuery("select n from t where n = 20");
  q = std::move(other);  // the old statement is finalised, the source left empty
  EXPECT_EQ(q.getIntField("n"), 20);
  // The moved-from cursor holds no statement, so it fails the same way a finalised one does.
  EXPECT_EQ(Message([&] { other.eof(); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
  q.finalize();
  EXPECT_EQ(db_.execScalar("select sum(n) from t"), 60);
  EXPECT_TRUE(db_.tableExists("t"));
  // A name containing a quote gets the answer false rather than an error.
  EXPECT_FALSE(db_.tableExists("T'"));
}

}  // namespace

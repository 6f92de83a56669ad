// Opening the configuration store: creation with default rows, migrations, versions left alone,
// and recovery that sets an unreadable store aside instead of destroying it.
#include "store/config_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deployment/settings.h"
#include "store_files.h"
#include "support/isolation.h"

namespace {

namespace fs = std::filesystem;
using storetest::ReadFile;
using storetest::WriteFile;

struct Shown {
  std::string text;
  std::string caption;
};

class ConfigStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testsupport::MakeTempDir("data"); }
  void TearDown() override { db_.close(); }

  store::OpenResult Open() {
    return store::OpenConfigStore(db_, folder_, [this](const std::string& text, const std::string& caption) {
      shown_.push_back({text, caption});
    });
  }
  CppSQLite3DB db_;
  fs::path StoreFile() const { return folder_ / "VUVedaza.db"; }
  std::vector<std::string> SetAsideFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("VUVedaza.db.bad-")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Text(const std::string& sql) {
    CppSQLite3Query q = db_.execQuery(sql);
    std::string value = q.eof() ? "<no row>" : q.getStringField(0, "NULL");
    q.finalize();
    return value;
  }
  int Int(const std::string& sql) { return db_.execScalar(sql); }
  std::string Columns(const std::string& table) {
    return Text("select group_concat(name, ',') from pragma_table_info('" + table + "')");
  }

  // A store as an older release left it: the tables of `version`, some rows, and the version row
  // (none when version is 0).
  void WriteOldStore(int version, int version_row, bool extra_isplaysound = false) {
    CppSQLite3DB db;
    db.open(StoreFile().string(), deployment::Current().store_password);
    const std::string id = "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, ";
    const bool playsound = version >= 4 || extra_isplaysound;
    db.execDML(
        "CREATE TABLE Account_tbl (" + id +
        "isautologin INT(4), resendinv INT(4), resendnum INT(4), isonlyemergency INT(4), isshowtel INT(4), " +
        (playsound ? "isplaysound INT(4), " : "") + "username TEXT(50), password TEXT(50))");
    db.execDML("CREATE TABLE Highkey_tbl (" + id + "keyword TEXT(100))");
    for (const char* t : {"History_tbl", "MySearch_tbl", "CustomSearch_tbl"}) {
      db.execDML(std::string("CREATE TABLE ") + t + " (" + id +
                 "type INT(4), city TEXT(50), key1 TEXT(500), key2 TEXT(500))");
    }
    const std::string appid = version >= 5 ? "appid INT(4), " : "";
    db.execDML("CREATE TABLE TabHistory_tbl (" + id + appid + "text TEXT(50), url TEXT(500))");
    db.execDML("CREATE TABLE MyApp_tbl (" + id + appid + "text TEXT(50), url TEXT(500))");
    db.execDML("CREATE TABLE Setting_tbl (" + id + "msgcolor INT(4), font TEXT(100)" +
               (version >= 6 ? ", backcolor INT(4))" : ")"));
    if (version >= 6) db.execDML("CREATE TABLE Searchkeyword_tbl (" + id + "keyword TEXT(100))");
    db.execDML("CREATE TABLE Version (ver INT(4))");
    if (version_row) db.execDML("insert into Version values(?)", {version_row});

    for (const char* user : {"first", "张三"}) {
      if (playsound) {
        db.execDML(
            "insert into Account_tbl (isautologin, isplaysound, username, password) values (1, 1, ?, 'pw')",
            {user});
      } else {
        db.execDML("insert into Account_tbl (isautologin, username, password) values (1, ?, 'pw')", {user});
      }
    }
    db.execDML("insert into Highkey_tbl (keyword) values (?)", {"冷链"});
    db.execDML("insert into MyApp_tbl (text, url) values ('app', 'http://a')");
    db.execDML("insert into TabHistory_tbl (text, url) values ('tab', 'http://t')");
    if (version >= 6) {
      db.execDML("insert into Setting_tbl (msgcolor, font, backcolor) values (1, '宋体', 123)");
    } else {
      db.execDML("insert into Setting_tbl (msgcolor, font) values (1, '宋体')");
    }
  }

  fs::path folder_;
  std::vector<Shown> shown_;
};

TEST_F(ConfigStoreTest, NewStoreHasEveryTableAndTheDefaultRows) {
  store::OpenResult result = Open();
  ASSERT_EQ(result.status, store::OpenStatus::Ready);
  EXPECT_TRUE(result.created);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(Text("select group_concat(name, ',') from (select name from sqlite_master where type='table' "
                 "order by rowid)"),
            "Account_tbl,sqlite_sequence,Highkey_tbl,Featurekeyword_tbl,keyword_tbl,History_tbl,MySearch_tbl,"
            "CustomSearch_tbl,SendHistory_tbl,TabHistory_tbl,skin_tab,MyApp_tbl,Setting_tbl,Setting2_tbl,"
            "Searchkeyword_tbl,Version");
  EXPECT_EQ(Columns("Account_tbl"),
            "id,isautologin,resendinv,resendnum,isonlyemergency,isshowtel,isplaysound,username,password");
  EXPECT_EQ(Columns("SendHistory_tbl"), "id,type,interval,tm,sendto,fromcity,msg,tel");
  EXPECT_EQ(Columns("Version"), "ver");
  EXPECT_EQ(
      Text("select msgcolor||','||kwcolor||','||telcolor||','||frontcolor||','||tailcolor||','||font||','||"
           "fontsize||','||detailmsgfont||','||detailmsgsize||','||detailmsgcolor||','||detailtelfont||','||"
           "detailtelsize||','||detailtelcolor||','||backcolor from Setting_tbl"),
      "0,16711680,8388608,32896,8421504,宋体,20,宋体,20,255,宋体,20,16711680,13289927");
  EXPECT_EQ(Int("select count(*) from Setting_tbl"), 1);
  EXPECT_EQ(Text("select setname||'='||setvalue from Setting2_tbl"), "ShowSearchPanel=false");
  EXPECT_EQ(Int("select count(*) from Setting2_tbl"), 1);
  EXPECT_EQ(Int("select ver from Version"), 7);
  EXPECT_EQ(Int("select count(*) from Account_tbl"), 0);  // the legacy import adds the row
  // The file is enciphered from its first byte.
  db_.close();
  EXPECT_NE(ReadFile(StoreFile()).substr(0, 15), "SQLite format 3");

  db_.open(StoreFile().string(), deployment::Current().store_password);
  db_.execDML("insert into Highkey_tbl (keyword) values (?)", {"kept"});
  db_.close();
  result = Open();
  ASSERT_EQ(result.status, store::OpenStatus::Ready);
  EXPECT_FALSE(result.created);
  EXPECT_EQ(Text("select keyword from Highkey_tbl"), "kept");
  EXPECT_TRUE(SetAsideFiles().empty());
}

// Under the usual umask the engine would create a store others can read; the store and the
// journal of a write are the owner's alone, and an old store open to others is tightened.
TEST_F(ConfigStoreTest, StoreAndItsJournalArePrivateWhateverTheUmask) {
  auto mode_of = [](const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000u;
  };
  for (mode_t mask : {mode_t{022}, mode_t{0}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    folder_ = testsupport::MakeTempDir("umask" + std::to_string(mask));
    const mode_t old_mask = umask(mask);
    ASSERT_EQ(Open().status, store::OpenStatus::Ready);
    EXPECT_EQ(mode_of(StoreFile()), 0600u);
    db_.execDML("begin immediate");
    db_.execDML("create table written_now(x)");
    EXPECT_EQ(mode_of(folder_ / "VUVedaza.db-journal"), 0600u);
    db_.execDML("rollback");
    db_.close();

    ASSERT_EQ(chmod(StoreFile().c_str(), 0644), 0);
    ASSERT_EQ(Open().status, store::OpenStatus::Ready);
    EXPECT_EQ(mode_of(StoreFile()), 0600u) << "an old store is tightened";
    db_.close();
    umask(old_mask);
  }
}

TEST_F(ConfigStoreTest, OlderVersionsAreMigrated) {
  for (int version : {3, 4, 5, 6}) {
    SCOPED_TRACE(version);
    fs::remove(StoreFile());
    WriteOldStore(version, version);
    store::OpenResult result = Open();
    ASSERT_EQ(result.status, store::OpenStatus::Ready);
    EXPECT_FALSE(result.created);
    EXPECT_TRUE(SetAsideFiles().empty());
    EXPECT_EQ(Text("select group_concat(ver) from Version"), "7");

    EXPECT_EQ(Text("select group_concat(username, ',') from Account_tbl order by id"), "first,张三");
    EXPECT_EQ(Text("select group_concat(isplaysound) from Account_tbl"), version == 3 ? "0,0" : "1,1");
    EXPECT_EQ(Text("select keyword from Highkey_tbl"), "冷链");
    const int apps = version <= 4 ? 0 : 1;
    EXPECT_EQ(Int("select count(*) from MyApp_tbl"), apps);
    EXPECT_EQ(Int("select count(*) from TabHistory_tbl"), apps);
    EXPECT_NE(Columns("MyApp_tbl").find("appid"), std::string::npos);
    EXPECT_NE(Columns("TabHistory_tbl").find("appid"), std::string::npos);
    EXPECT_EQ(Text("select backcolor from Setting_tbl"), version <= 5 ? "16777215" : "123");
    EXPECT_EQ(Text("select font from Setting_tbl"), "宋体");
    EXPECT_TRUE(db_.tableExists("Searchkeyword_tbl"));
    EXPECT_EQ(Text("select group_concat(setname||'='||setvalue) from Setting2_tbl"), "ShowSearchPanel=false");
    db_.close();
  }
}

TEST_F(ConfigStoreTest, OtherVersionsAreUsedUnchanged) {
  struct Case {
    int version_row;  // 0: the Version table has no row
    const char* expected_version;
  };
  for (const Case& c : {Case{0, "<no row>"}, Case{2, "2"}, Case{8, "8"}}) {
    SCOPED_TRACE(c.version_row);
    fs::remove(StoreFile());
    WriteOldStore(5, c.version_row);
    store::OpenResult result = Open();
    ASSERT_EQ(result.status, store::OpenStatus::Ready);
    EXPECT_FALSE(result.created);
    EXPECT_EQ(Text("select ver from Version"), c.expected_version);
    EXPECT_FALSE(db_.tableExists("Setting2_tbl"));
    EXPECT_EQ(Int("select count(*) from MyApp_tbl"), 1);
    EXPECT_TRUE(SetAsideFiles().empty());
    db_.close();
  }
}

TEST_F(ConfigStoreTest, UnreadableStoreIsSetAsideAndReplaced) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"garbage", [&] { WriteFile(StoreFile(), std::string(8192, '\x5A')); }},
      {"plain SQLite file",
       [&] {
         storetest::MakePlainDatabase(StoreFile(),
                                      "create table Account_tbl (id); insert into Account_tbl values (1);");
       }},
      {"store under another key",
       [&] {
         CppSQLite3DB db;
         db.open(StoreFile().string(), "another key");
         db.execDML("create table Account_tbl (id)");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : SetAsideFiles()) fs::remove(folder_ / name);
    fs::remove(StoreFile());
    c.make();
    const std::string original = ReadFile(StoreFile());
    store::OpenResult result = Open();
    ASSERT_EQ(result.status, store::OpenStatus::Ready);
    EXPECT_TRUE(result.created);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Int("select ver from Version"), 7);
    db_.close();
    std::vector<std::string> aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(folder_ / aside[0]), original);  // the user's file, untouched
  }
}

TEST_F(ConfigStoreTest, FailedMigrationKeepsTheOldStoreAside) {
  WriteOldStore(3, 3, /*extra_isplaysound=*/true);  // the version 3 step that adds isplaysound fails
  store::OpenResult result = Open();
  ASSERT_EQ(result.status, store::OpenStatus::Ready);
  EXPECT_TRUE(result.created);
  EXPECT_EQ(Int("select count(*) from Highkey_tbl"), 0);
  db_.close();
  std::vector<std::string> aside = SetAsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  CppSQLite3DB old;
  old.open((folder_ / aside[0]).string(), deployment::Current().store_password);
  CppSQLite3Query q = old.execQuery("select keyword from Highkey_tbl");
  EXPECT_EQ(q.getStringField("keyword"), "冷链");
  q.finalize();
}

// A store under a key this program does not have, left with a hot journal by a crash: the
// journal's images are rolled back byte for byte whatever the key, so the store set aside holds
// its last committed state.
TEST_F(ConfigStoreTest, ForeignStoreWithHotJournalIsSetAsideConsistent) {
  const std::string foreign = "another key";
  {
    CppSQLite3DB db;
    db.open(StoreFile().string(), foreign);
    db.execDML("create table t (n INT, s TEXT)");
    db.execDML("begin");
    for (int i = 0; i < 1000; ++i) db.execDML("insert into t values (?, 'committed')", {i});
    db.execDML("commit");
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CppSQLite3DB db;
    db.open(StoreFile().string(), foreign);
    db.execDML("PRAGMA cache_size=5");
    db.execDML("begin");
    db.execDML("update t set s = 'never committed, and longer than before'");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(fs::exists(folder_ / "VUVedaza.db-journal"));

  ASSERT_EQ(Open().status, store::OpenStatus::Ready);
  db_.close();
  std::vector<std::string> aside = SetAsideFiles();
  ASSERT_FALSE(aside.empty());
  CppSQLite3DB old;
  old.open((folder_ / aside[0]).string(), foreign);
  EXPECT_EQ(old.execScalar("select count(*) from t where s = 'committed'"), 1000);
  CppSQLite3Query check = old.execQuery("PRAGMA integrity_check");
  EXPECT_EQ(check.getStringField(0), "ok");
  check.finalize();
}

TEST_F(ConfigStoreTest, OnlyTheNewestThreeSetAsideStoresAreKept) {
  for (const char* stamp :
       {"20200101T000000.000Z", "20210101T000000.000Z", "20220101T000000.000Z", "20230101T000000.000Z"}) {
    WriteFile(folder_ / (std::string("VUVedaza.db.bad-") + stamp), "old");
  }
  WriteFile(folder_ / "VUVedaza.db.bad-20200101T000000.000Z-journal", "old journal");
  WriteFile(StoreFile(), std::string(4096, '\x01'));
  ASSERT_EQ(Open().status, store::OpenStatus::Ready);
  db_.close();
  std::vector<std::string> aside = SetAsideFiles();
  ASSERT_EQ(aside.size(), 3u);
  EXPECT_EQ(aside[0], "VUVedaza.db.bad-20220101T000000.000Z");
  EXPECT_EQ(aside[1], "VUVedaza.db.bad-20230101T000000.000Z");
  EXPECT_EQ(ReadFile(folder_ / aside[2]), std::string(4096, '\x01'));
}

TEST_F(ConfigStoreTest, StoreThatCannotBeOpenedStopsStartUp) {
  folder_ = folder_ / "missing" / "folder";
  store::OpenResult result = Open();
  EXPECT_EQ(result.status, store::OpenStatus::Stop);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, "数据文件打开失败！");
  EXPECT_EQ(shown_[0].caption, "提示");
  EXPECT_FALSE(db_.isOpen());
}

}  // namespace

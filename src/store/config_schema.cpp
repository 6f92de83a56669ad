/*
 * Builds and upgrades the client's SQLite configuration schema. CreateSchema creates every table,
 * inserts the default Setting and Setting2 rows, and stores kSchemaVersion in Version.
 * MigrateSchema accepts only versions 3 to 6. It first writes the new version number, then runs a
 * fall-through switch that applies the steps of the starting version and of every later version,
 * so older databases collect more steps.
 */
#include "store/config_schema.h"

#include <string>
#include <vector>

namespace store {
namespace {

constexpr const char* kCreateAccount =
    "CREATE TABLE Account_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, isautologin INT(4), "
    "resendinv INT(4), resendnum INT(4), isonlyemergency INT(4), isshowtel INT(4), isplaysound INT(4), "
    "username TEXT(50), password TEXT(50))";
constexpr const char* kCreateHighkey =
    "CREATE TABLE Highkey_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, keyword TEXT(100))";
constexpr const char* kCreateFeaturekeyword =
    "CREATE TABLE Featurekeyword_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, keyword TEXT(100))";
constexpr const char* kCreateKeyword =
    "CREATE TABLE keyword_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, key TEXT(100))";
constexpr const char* kCreateHistory =
    "CREATE TABLE History_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), city TEXT(50), "
    "key1 TEXT(500), key2 TEXT(500))";
constexpr const char* kCreateMySearch =
    "CREATE TABLE MySearch_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), city TEXT(50), "
    "key1 TEXT(500), key2 TEXT(500))";
constexpr const char* kCreateCustomSearch =
    "CREATE TABLE CustomSearch_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), "
    "city TEXT(50), key1 TEXT(500), key2 TEXT(500))";
constexpr const char* kCreateSendHistory =
    "CREATE TABLE SendHistory_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, type INT(4), "
    "interval INT(4), tm INT(4), sendto TEXT(50), fromcity TEXT(50), msg TEXT(500), tel TEXT(500))";
constexpr const char* kCreateTabHistory =
    "CREATE TABLE TabHistory_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, appid INT(4), "
    "text TEXT(50), url TEXT(500))";
constexpr const char* kCreateSkin =
    "CREATE TABLE skin_tab (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, skin INT(4), mainfade INT(4), "
    "leftfade INT(4), rightfade INT(4), color INT(4))";
constexpr const char* kCreateMyApp =
    "CREATE TABLE MyApp_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, appid INT(4), text TEXT(50), "
    "url TEXT(500))";
constexpr const char* kCreateSetting =
    "CREATE TABLE Setting_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, msgcolor INT(4), "
    "kwcolor INT(4), telcolor INT(4), frontcolor INT(4), tailcolor INT(4), font TEXT(100), fontsize INT(4), "
    "detailmsgfont TEXT(100), detailmsgsize INT(4), detailmsgcolor INT(4), detailtelfont TEXT(100), "
    "detailtelsize INT(4), detailtelcolor INT(4), backcolor INT(4))";
constexpr const char* kCreateSetting2 =
    "CREATE TABLE Setting2_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, setname TEXT(100), "
    "setvalue TEXT(255))";
constexpr const char* kCreateSearchkeyword =
    "CREATE TABLE Searchkeyword_tbl (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, keyword TEXT(100))";
// Version holds a single row, which CreateSchema inserts and MigrateSchema updates in place.
constexpr const char* kCreateVersion = "CREATE TABLE Version (ver INT(4))";

constexpr const char* kDefaultFont = "宋体";

// An SQL text paired with the values bound to its ? marks, in order.
struct Statement {
  const char* sql;
  SqlParams params;
};

// Display settings: black text, red keywords, dark red telephone numbers, teal and grey row
// parts, 20-point 宋体, a blue detail text, a red detail telephone number, a light grey background.
Statement DefaultSettingRow() {
  // The three ? marks take kDefaultFont for font, detailmsgfont and detailtelfont; the sizes and
  // colours are literal values in the SQL.
  return {
      "insert into Setting_tbl (msgcolor,kwcolor,telcolor,frontcolor,tailcolor,font,fontsize,"
      "detailmsgfont,detailmsgsize,detailmsgcolor,detailtelfont,detailtelsize,detailtelcolor,backcolor) "
      "values (0,16711680,8388608,32896,8421504,?,20,?,20,255,?,20,16711680,13289927)",
      {kDefaultFont, kDefaultFont, kDefaultFont}};
}

Statement DefaultSetting2Row() {
  // Seeds a single setting: ShowSearchPanel with the text value false.
  return {"insert into Setting2_tbl(setname,setvalue) values (?,?)", {"ShowSearchPanel", "false"}};
}

void Run(CppSQLite3DB& db, const std::vector<Statement>& statements) {
  // Statements run in the order given, which matters because each insert must follow the CREATE
  // TABLE of its table.
  for (const Statement& s : statements) db.execDML(s.sql, s.params);
}

// Each migration's statements after its first ("update Version set ver = 7"), which every older
// version also runs after its own.
std::vector<Statement> StepsAfterVersionRow(int from_version) {
  std::vector<Statement> steps;
  // From 4, the isplaysound column is skipped; MyApp_tbl and TabHistory_tbl are emptied and given
  // appid, and then the steps of 5 and 6 run. From 6, only Setting2_tbl and its default row are
  // added.
  switch (from_version) {
    case 3:
      steps.push_back({"ALTER TABLE Account_tbl ADD COLUMN isplaysound INT(4)", {}});
      steps.push_back({"update Account_tbl set isplaysound = 0", {}});
      [[fallthrough]];
    case 4:
      // The rows are deleted before appid is added, so no old row is left with the new column
      // unset.
      steps.push_back({"delete from MyApp_tbl", {}});
      steps.push_back({"ALTER TABLE MyApp_tbl ADD COLUMN appid INT(4)", {}});
      steps.push_back({"delete from TabHistory_tbl", {}});
      steps.push_back({"ALTER TABLE TabHistory_tbl ADD COLUMN appid INT(4)", {}});
      [[fallthrough]];
    case 5:
      steps.push_back({"ALTER TABLE Setting_tbl ADD COLUMN backcolor INT(4)", {}});
      // Existing Setting rows get a backcolor value here, because adding the column alone leaves
      // it empty for them.
      steps.push_back({"update Setting_tbl set backcolor=16777215", {}});
      // Databases from before version 6 lack Searchkeyword_tbl, so it is created here rather than
      // in the step for 6.
      steps.push_back({kCreateSearchkeyword, {}});
      [[fallthrough]];
    case 6:
      steps.push_back({kCreateSetting2, {}});
      steps.push_back(DefaultSetting2Row());
      break;
    // No other version produces steps, and MigrateSchema already filters them out through
    // HasMigration.
    default:
      break;
  }
  return steps;
}

}  // namespace

void CreateSchema(CppSQLite3DB& db) {
  // Each default row is inserted right after its table is created, and the Version table and its
  // row come last.
  Run(db, {{kCreateAccount, {}},
           {kCreateHighkey, {}},
           {kCreateFeaturekeyword, {}},
           {kCreateKeyword, {}},
           {kCreateHistory, {}},
           {kCreateMySearch, {}},
           {kCreateCustomSearch, {}},
           {kCreateSendHistory, {}},
           {kCreateTabHistory, {}},
           {kCreateSkin, {}},
           {kCreateMyApp, {}},
           {kCreateSetting, {}},
           DefaultSettingRow(),
           {kCreateSetting2, {}},
           DefaultSetting2Row(),
           {kCreateSearchkeyword, {}},
           {kCreateVersion, {}},
           {"insert into Version values(?)", {kSchemaVersion}}});
}

// Only versions 3 to 6 have steps; any other number leaves the database untouched.
bool HasMigration(int from_version) {
  return from_version >= 3 && from_version <= 6;
}

void MigrateSchema(CppSQLite3DB& db, int from_version) {
  if (!HasMigration(from_version)) return;
  // The version row is written before the steps, which StepsAfterVersionRow assumes because its
  // lists start after that update.
  db.execDML("update Version set ver = ?", {kSchemaVersion});
  Run(db, StepsAfterVersionRow(from_version));
}

}  // namespace store

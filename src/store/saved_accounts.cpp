/*
 * Reads and writes the saved logins in Account_tbl through the connection held by SavedAccounts.
 * Each read turns result rows into SavedAccount values with FromRow and finalizes its query before
 * returning. Every new row goes through Insert, and SaveLogin builds on Find and Insert so that a
 * rewritten account keeps its other settings. The update methods match rows by username and change
 * nothing when no row has that name.
 */
#include "store/saved_accounts.h"

#include "store/cppsqlite3.h"

namespace store {
namespace {

// Integer columns read as 0 when they are null, and auto_login is true for any non-zero
// isautologin.
SavedAccount FromRow(const CppSQLite3Query& q) {
  SavedAccount a;
  a.username = q.getStringField("username");
  a.password = q.getStringField("password");
  a.auto_login = q.getIntField("isautologin", 0) != 0;
  a.resendinv = q.getIntField("resendinv", 0);
  a.resendnum = q.getIntField("resendnum", 0);
  a.isonlyemergency = q.getIntField("isonlyemergency", 0);
  a.isshowtel = q.getIntField("isshowtel", 0);
  a.isplaysound = q.getIntField("isplaysound", 0);
  return a;
}

}  // namespace

// Only the first row of the descending id order is taken, so an empty table yields nullopt.
std::optional<SavedAccount> SavedAccounts::Last() {
  CppSQLite3Query q = db_.execQuery("select * from Account_tbl order by id desc");
  std::optional<SavedAccount> result;
  if (!q.eof()) result = FromRow(q);
  q.finalize();
  return result;
}

std::vector<SavedAccount> SavedAccounts::All() {
  std::vector<SavedAccount> rows;
  CppSQLite3Query q = db_.execQuery("select * from Account_tbl order by id desc");
  for (; !q.eof(); q.nextRow()) rows.push_back(FromRow(q));
  q.finalize();
  return rows;
}

std::optional<SavedAccount> SavedAccounts::Find(const std::string& username) {
  CppSQLite3Query q = db_.execQuery("select * from Account_tbl where username=?", {username});
  std::optional<SavedAccount> result;
  if (!q.eof()) result = FromRow(q);
  q.finalize();
  return result;
}

// Grouping by username and ordering by max(id) ranks a name saved in several rows by its newest
// row; empty names are left out.
std::vector<std::string> SavedAccounts::Names() {
  std::vector<std::string> names;
  CppSQLite3Query q = db_.execQuery(
      "select username from Account_tbl where username<>'' group by username order by max(id) desc");
  while (!q.eof()) {
    names.push_back(q.getStringField("username"));
    q.nextRow();
  }
  q.finalize();
  return names;
}

void SavedAccounts::SaveLogin(const std::string& username, const std::string& password, bool save_password,
                              bool auto_login) {
  std::optional<SavedAccount> existing = Find(username);
  SavedAccount row = existing.value_or(SavedAccount{});
  // Auto-login needs a saved password: save_password false with auto_login true stores 0 and an
  // empty password.
  const int isautologin = save_password && auto_login ? 1 : 0;
  const std::string stored_password = save_password ? password : std::string();
  // Rows of that name are removed, and other accounts lose auto-login, only when the name was
  // already saved; a new name leaves the other rows' flags as they are.
  if (existing) {
    db_.execDML("delete from Account_tbl where username = ?", {username});
    db_.execDML("update Account_tbl set isautologin = 0");
  }
  row.username = username;
  row.password = stored_password;
  row.auto_login = isautologin != 0;
  Insert(row);
}

void SavedAccounts::SaveImported(const std::string& username, const std::string& password) {
  SavedAccount row;
  row.username = username;
  row.password = password;
  row.isonlyemergency = 2047;  // every contact field offered
  row.isshowtel = 1;
  row.isplaysound = 1;
  Insert(row);
}

void SavedAccounts::SavePublishChoices(const std::string& username, int resendinv, int resendnum,
                                       int isonlyemergency) {
  db_.execDML("update Account_tbl set resendinv = ?, resendnum = ?, isonlyemergency = ? where username = ?",
              {resendinv, resendnum, isonlyemergency, username});
}

void SavedAccounts::SetPlaySound(const std::string& username, bool on) {
  db_.execDML("update Account_tbl set isplaysound = ? where username=?", {on ? 1 : 0, username});
}

void SavedAccounts::CancelAutomaticLogin(const std::string& username) {
  db_.execDML("update Account_tbl set isautologin = 0 where username = ?", {username});
}

// id is not in the column list, so the table assigns it; the bound values follow the column order.
void SavedAccounts::Insert(const SavedAccount& row) {
  db_.execDML(
      "insert into Account_tbl (isautologin,resendinv,resendnum,isonlyemergency,isshowtel,isplaysound,"
      "username,password) values (?,?,?,?,?,?,?,?)",
      {row.auto_login ? 1 : 0, row.resendinv, row.resendnum, row.isonlyemergency, row.isshowtel,
       row.isplaysound, row.username, row.password});
}

void SavedAccounts::Clear() {
  db_.execDML("delete from Account_tbl");
}

}  // namespace store

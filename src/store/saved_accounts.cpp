#include "store/saved_accounts.h"

#include "store/cppsqlite3.h"

namespace store {
namespace {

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

std::optional<SavedAccount> SavedAccounts::Last() {
  CppSQLite3Query q = db_.execQuery("select * from Account_tbl order by id desc");
  std::optional<SavedAccount> result;
  if (!q.eof()) result = FromRow(q);
  q.finalize();
  return result;
}

std::optional<SavedAccount> SavedAccounts::Find(const std::string& username) {
  CppSQLite3Query q = db_.execQuery("select * from Account_tbl where username=?", {username});
  std::optional<SavedAccount> result;
  if (!q.eof()) result = FromRow(q);
  q.finalize();
  return result;
}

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
  const int isautologin = save_password && auto_login ? 1 : 0;
  const std::string stored_password = save_password ? password : std::string();
  if (existing) {
    db_.execDML("delete from Account_tbl where username = ?", {username});
    db_.execDML("update Account_tbl set isautologin = 0");
  }
  db_.execDML(
      "insert into Account_tbl (isautologin,resendinv,resendnum,isonlyemergency,isshowtel,isplaysound,"
      "username,password) values (?,?,?,?,?,?,?,?)",
      {isautologin, row.resendinv, row.resendnum, row.isonlyemergency, row.isshowtel, row.isplaysound,
       username, stored_password});
}

void SavedAccounts::Clear() {
  db_.execDML("delete from Account_tbl");
}

}  // namespace store

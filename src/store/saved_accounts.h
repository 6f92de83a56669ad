#pragma once
// The saved logins in Account_tbl, and the one place that reads or writes that table: the newest
// row is the last account used. The password is kept (inside the enciphered store) only when the
// user asked to save it.
#include <optional>
#include <string>
#include <vector>

class CppSQLite3DB;

namespace store {

struct SavedAccount {
  std::string username;
  std::string password;  // empty when not saved
  bool auto_login = false;
  // The user's other settings, carried over unchanged when the row is rewritten.
  int resendinv = 0;
  int resendnum = 0;
  int isonlyemergency = 0;
  int isshowtel = 0;
  int isplaysound = 0;
};

class SavedAccounts {
 public:
  explicit SavedAccounts(CppSQLite3DB& db) : db_(db) {}

  // The row with the highest id.
  std::optional<SavedAccount> Last();
  // Every row, newest first.
  std::vector<SavedAccount> All();
  std::optional<SavedAccount> Find(const std::string& username);
  // Distinct non-empty account names, newest first.
  std::vector<std::string> Names();
  // Writes the account as the newest row. An existing row of that name keeps its other settings;
  // then no other account logs in automatically any more.
  void SaveLogin(const std::string& username, const std::string& password, bool save_password,
                 bool auto_login);
  // The login imported from an older installation, with the settings a first start gives.
  void SaveImported(const std::string& username, const std::string& password);
  // The publish window's remembered re-publish interval and count and its contact choices.
  void SavePublishChoices(const std::string& username, int resendinv, int resendnum, int isonlyemergency);
  void SetPlaySound(const std::string& username, bool on);
  // The account logs in automatically no more (its saved password stays).
  void CancelAutomaticLogin(const std::string& username);
  void Clear();

 private:
  void Insert(const SavedAccount& row);

  CppSQLite3DB& db_;
};

}  // namespace store

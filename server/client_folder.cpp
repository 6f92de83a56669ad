/*
 * Runs freightctl's client-folder commands. After checking the options, it opens the folder's
 * configuration store through store::OpenConfigStore and reaches it through store::ConfigDB. It
 * then lists the saved accounts, dumps every table or saves a login. Every path past a successful
 * open closes the database before returning, including on a CppSQLite3Exception.
 */
#include "client_folder.h"

#include <filesystem>

#include "store/config_store.h"
#include "store/saved_accounts.h"

namespace freightctl {
namespace {

// A missing option reads as empty text, which the callers treat as not given.
std::string Option(const std::map<std::string, std::string>& options, const std::string& name) {
  auto it = options.find(name);
  return it == options.end() ? std::string() : it->second;
}

// The dump masks what must not leave the store in clear.
bool IsSecretColumn(const std::string& table, const std::string& column) {
  // Only Account_tbl.password is masked; every other column is printed as stored.
  return table == "Account_tbl" && column == "password";
}

void DumpStore(CppSQLite3DB& db, std::ostream& out) {
  // All table names are collected, and that query finalized, before any table is read.
  std::vector<std::string> tables;
  {
    CppSQLite3Query q = db.execQuery("select name from sqlite_master where type='table' order by name");
    while (!q.eof()) {
      tables.push_back(q.getStringField("name"));
      q.nextRow();
    }
    q.finalize();
  }
  for (const std::string& table : tables) {
    // Skips SQLite's internal tables.
    if (table.rfind("sqlite_", 0) == 0) continue;
    out << "[" << table << "]\n";
    // Table names come from the store's own catalogue and are quoted as identifiers.
    std::string quoted = "\"";
    // Doubles any quote inside the name: a table a"b becomes "a""b".
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    CppSQLite3Query q = db.execQuery("select * from " + quoted);
    while (!q.eof()) {
      for (int i = 0; i < q.numFields(); ++i) {
        const std::string column = q.fieldName(i);
        out << (i ? " " : "  ") << column << "=";
        // NULL is kept apart from empty text. A saved password shows as (saved), an empty one as
        // nothing.
        if (q.fieldIsNull(i))
          out << "NULL";
        else if (IsSecretColumn(table, column))
          out << (q.getStringField(i).empty() ? "" : "(saved)");
        else
          out << "'" << q.getStringField(i) << "'";
      }
      out << "\n";
      q.nextRow();
    }
    q.finalize();
  }
}

}  // namespace

int RunClientFolderCommand(const std::string& command, const std::map<std::string, std::string>& options,
                           std::ostream& out, std::ostream& err) {
  // -1 means not one of these commands; nothing is touched.
  if (command != "client-accounts" && command != "client-dump" && command != "client-save-login") return -1;
  const std::string folder = Option(options, "client-data");
  if (folder.empty()) {
    err << "freightctl: " << command << " needs --client-data DIR (the client's VOVuzozo folder)\n";
    return 2;
  }
  // Only client-save-login may make a new store; the other two need VUVedaza.db to exist already.
  if (command != "client-save-login" &&
      !std::filesystem::exists(std::filesystem::path(folder) / "VUVedaza.db")) {
    err << "freightctl: no configuration store in " << folder << "\n";
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string shown;
  auto result =
      store::OpenConfigStore(folder, [&](const std::string& text, const std::string&) { shown = text; });
  if (result.status != store::OpenStatus::Ready) {
    err << "freightctl: cannot open the configuration store in " << folder << ": " << shown << "\n";
    return 1;
  }
  CppSQLite3DB& db = store::ConfigDB();
  // A store made here holds the same first row as one the client makes at its first start.
  if (result.created) store::ImportLegacyLogin(folder);
  try {
    store::SavedAccounts accounts(db);
    if (command == "client-accounts") {
      for (const store::SavedAccount& row : accounts.All()) {
        out << row.username << " password=" << (row.password.empty() ? "no" : "saved")
            << " autologin=" << (row.auto_login ? 1 : 0) << "\n";
      }
    } else if (command == "client-dump") {
      DumpStore(db, out);
    } else {
      const std::string account = Option(options, "account");
      const std::string password = Option(options, "password");
      if (account.empty() || password.empty()) {
        err << "freightctl: client-save-login needs --account A --password P\n";
        // The store is closed on this early return too.
        db.close();
        return 2;
      }
      // Automatic login is set only when --auto is exactly "1"; any other value, or none, saves
      // without it.
      accounts.SaveLogin(account, password, true, Option(options, "auto") == "1");
      out << "saved " << account << (Option(options, "auto") == "1" ? " for automatic login" : "") << "\n";
    }
  } catch (const CppSQLite3Exception& e) {
    err << "freightctl: " << e.errorMessage() << "\n";
    db.close();
    return 1;
  }
  db.close();
  return 0;
}

}  // namespace freightctl

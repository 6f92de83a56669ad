#include "store/config_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#include "deployment/settings.h"
#include "platform/private_files.h"
#include "store/config_schema.h"

namespace store {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreFileName = "VUVedaza.db";
constexpr const char* kJournalSuffix = "-journal";
constexpr const char* kAsideInfix = ".bad-";
constexpr const char* kOpenFailed = "数据文件打开失败！";
constexpr const char* kCaption = "提示";
constexpr const char* kNoCryptoProvider = "Cryptographic provider not available";
// Unreadable stores are kept for the user rather than deleted; the three newest are enough.
constexpr size_t kKeptAside = 3;
// A store that still fails after being set aside this many times (a folder that cannot be
// written, a file that cannot be moved) ends start-up instead of looping.
constexpr int kMaxFailedAttempts = 3;

std::string UtcStamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &utc);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%s.%03dZ", buf, static_cast<int>(millis));
  return stamp;
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  return file.parent_path() / (file.filename().string() + suffix);
}

// Removes all but the newest kKeptAside stores set aside (their names sort by time).
void PruneAside(const fs::path& file) {
  const std::string prefix = file.filename().string() + kAsideInfix;
  std::vector<fs::path> aside;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && !name.ends_with(kJournalSuffix)) aside.push_back(entry.path());
  }
  if (aside.size() <= kKeptAside) return;
  std::sort(aside.begin(), aside.end(), std::greater<>());
  for (size_t i = kKeptAside; i < aside.size(); ++i) {
    fs::remove(aside[i], ec);
    fs::remove(WithSuffix(aside[i], kJournalSuffix), ec);
  }
}

// Moves an unreadable store, and the journal that belongs to it, out of the way.
void SetAside(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return;
  std::string stamp = UtcStamp();
  fs::path target = WithSuffix(file, kAsideInfix + stamp);
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n) {
    target = WithSuffix(file, kAsideInfix + stamp + "-" + std::to_string(n));
  }
  fs::rename(file, target, ec);
  if (ec) return;
  fs::path journal = WithSuffix(file, kJournalSuffix);
  if (fs::exists(fs::symlink_status(journal, ec)))
    fs::rename(journal, WithSuffix(target, kJournalSuffix), ec);
  PruneAside(file);
}

}  // namespace

CppSQLite3DB& ConfigDB() {
  static CppSQLite3DB db;
  return db;
}

OpenResult OpenConfigStore(const std::filesystem::path& data_folder, const ShowMessage& show_message) {
  return OpenConfigStore(ConfigDB(), data_folder, show_message);
}

OpenResult OpenConfigStore(CppSQLite3DB& db, const std::filesystem::path& data_folder,
                           const ShowMessage& show_message) {
  const fs::path file = data_folder / kStoreFileName;
  // Linux file names are bytes, handed to the engine unchanged.
  const std::string file_name = file.string();
  bool use_key = true;
  bool created = false;
  int failures = 0;
  int migrations = 0;

  auto failed = [&] {
    db.close();
    SetAside(file);
    return ++failures >= kMaxFailedAttempts;
  };

  while (true) {
    // Created private before the engine opens it: its journals and WAL files take its mode.
    // Should that fail, the engine creates the file and the folder's own privacy remains.
    platform::PreparePrivateFile(file);
    try {
      if (use_key) {
        db.open(file_name, deployment::Current().store_password);
      } else {
        db.open(file_name);
      }
    } catch (const CppSQLite3Exception& e) {
      if (e.errorMessage().find(kNoCryptoProvider) != std::string::npos) use_key = false;
      if (failed()) break;
      continue;
    } catch (...) {
      // Anything else is left to the next steps, which fail on a connection that is not open.
    }

    try {
      if (!db.tableExists("Account_tbl")) {
        CreateSchema(db);
        created = true;
      }
    } catch (...) {
      if (failed()) break;
      continue;
    }

    try {
      CppSQLite3Query version = db.execQuery("select * from Version");
      if (!version.eof()) {
        int ver = version.getIntField("ver", 0);
        version.finalize();
        // One migration brings any older version to the current one; a second would be a loop.
        if (HasMigration(ver) && migrations == 0) {
          MigrateSchema(db, ver);
          ++migrations;
          db.close();
          continue;
        }
      }
      version.finalize();
    } catch (...) {
      if (failed()) break;
      continue;
    }
    return {OpenStatus::Ready, created};
  }

  db.close();
  if (show_message) show_message(kOpenFailed, kCaption);
  return {OpenStatus::Stop, created};
}

}  // namespace store

#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "store/cppsqlite3.h"

namespace store {

// The process's one connection to the configuration store, for the start-up that opens it and
// hands it on. Windows never reach it: each receives the connection from whoever opens it.
CppSQLite3DB& ConfigDB();

enum class OpenStatus { Ready, Stop };
struct OpenResult {
  OpenStatus status = OpenStatus::Stop;
  bool created = false;
};

// Opens, creates, migrates or recovers "VUVedaza.db" in data_folder on db. On Stop, db is closed
// and show_message has been called with ("数据文件打开失败！", "提示").
using ShowMessage = std::function<void(const std::string& text, const std::string& caption)>;
OpenResult OpenConfigStore(CppSQLite3DB& db, const std::filesystem::path& data_folder,
                           const ShowMessage& show_message);
// The same on ConfigDB().
OpenResult OpenConfigStore(const std::filesystem::path& data_folder, const ShowMessage& show_message);

// Imports "config.dat" from folder (the program folder) into Account_tbl of db; always inserts
// the row.
void ImportLegacyLogin(CppSQLite3DB& db, const std::filesystem::path& folder);
// The same on ConfigDB().
void ImportLegacyLogin(const std::filesystem::path& folder);

}  // namespace store

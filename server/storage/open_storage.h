#pragma once
// Picks the store freightd keeps its data in: the SQLite file in the data folder when no
// location is given, else the PostgreSQL database the location names.
#include <filesystem>
#include <memory>
#include <string>

#include "net/service_limits.h"
#include "storage/storage.h"

namespace freightd {

// The data folder's own file, the default store.
inline constexpr const char* kStoreFileName = "freightd.db";

// True when `location` names a PostgreSQL database ("postgresql://…" or "postgres://…").
bool IsPostgresLocation(const std::string& location);

// Throws std::runtime_error when the location is of no known kind or the store cannot be opened.
std::unique_ptr<Storage> OpenStorage(const std::string& location, const std::filesystem::path& data_dir,
                                     const WalLimits& wal = {});

}  // namespace freightd

#include "storage/open_storage.h"

#include <stdexcept>

#include "storage/notice_store.h"
#include "storage/postgres_store.h"

namespace freightd {

bool IsPostgresLocation(const std::string& location) {
  return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Storage> OpenStorage(const std::string& location, const std::filesystem::path& data_dir,
                                     const WalLimits& wal) {
  if (location.empty()) return std::make_unique<NoticeStore>(data_dir / kStoreFileName, wal);
  if (IsPostgresLocation(location)) return std::make_unique<PostgresStore>(location);
  // The location itself stays out of the message: it may carry a password.
  throw std::runtime_error("unknown kind of store (expected postgresql://…)");
}

}  // namespace freightd

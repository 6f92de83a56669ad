#pragma once
// A throw-away PostgreSQL cluster for tests: made with initdb in a temporary folder, served on a
// free loopback port and a private socket folder, stopped and removed at the end. initdb and
// postgres refuse to run as root, so under root (as on CI containers) both run as the
// unprivileged "nobody" account, which owns the cluster's folder.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class PostgresCluster {
 public:
  // The folder holding initdb and postgres: $FREIGHTD_PG_BINDIR, else the newest
  // /usr/lib/postgresql/*/bin. Empty when PostgreSQL is not installed.
  static std::optional<std::filesystem::path> FindBinaries();

  // Makes and starts the cluster; throws std::runtime_error (with the server's log) on failure.
  explicit PostgresCluster(const std::filesystem::path& bin_dir);
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // A new empty database; its connection URI over loopback TCP.
  std::string CreateDatabase();

  // One cluster for the whole test program, made on first use and stopped at exit; null when
  // PostgreSQL is not installed. Throws when it is installed but the cluster cannot start.
  static PostgresCluster* Shared();

 private:
  std::string Uri(const std::string& database) const;
  void Shutdown();

  std::filesystem::path folder_;
  int port_ = 0;
  pid_t server_ = -1;
  int databases_ = 0;
};

}  // namespace testsupport

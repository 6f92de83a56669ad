#include "postgres_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/wait.h"

namespace testsupport {
namespace {

constexpr const char* kUser = "freightd";

struct Owner {
  uid_t uid;
  gid_t gid;
};

// Who runs the cluster: this process itself, or "nobody" when this process is root.
std::optional<Owner> UnprivilegedOwner() {
  if (geteuid() != 0) return std::nullopt;
  if (const passwd* nobody = getpwnam("nobody")) return Owner{nobody->pw_uid, nobody->pw_gid};
  return Owner{65534, 65534};
}

void ChownTree(const std::filesystem::path& folder, const Owner& owner) {
  if (chown(folder.c_str(), owner.uid, owner.gid) != 0) throw std::runtime_error("chown " + folder.string());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (lchown(entry.path().c_str(), owner.uid, owner.gid) != 0)
      throw std::runtime_error("chown " + entry.path().string());
}

// Starts a program as the cluster's owner, its output going to `log`. The child dies with us.
pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
            const std::filesystem::path& log) {
  const auto owner = UnprivilegedOwner();
  // Everything the child needs is made before the fork: only plain system calls follow it.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
  }
  if (owner) {
    if (setgroups(0, nullptr) != 0 || setgid(owner->gid) != 0 || setuid(owner->uid) != 0) _exit(126);
  }
  // After the change of user, which clears it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (chdir(cwd.c_str()) != 0) _exit(126);
  execv(args[0], args.data());
  _exit(127);
}

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("no free loopback port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<std::filesystem::path> PostgresCluster::FindBinaries() {
  auto usable = [](const std::filesystem::path& dir) {
    return std::filesystem::exists(dir / "initdb") && std::filesystem::exists(dir / "postgres");
  };
  if (const char* dir = std::getenv("FREIGHTD_PG_BINDIR")) {
    if (usable(dir)) return std::filesystem::path(dir);
    return std::nullopt;
  }
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error))
    if (usable(entry.path() / "bin")) found.push_back(entry.path() / "bin");
  if (found.empty()) return std::nullopt;
  // Newest major version: compare the version folders as numbers.
  return *std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
  });
}

PostgresCluster::PostgresCluster(const std::filesystem::path& bin_dir) {
  // In /tmp rather than the test case's folder: the unprivileged owner must reach it.
  std::string pattern = "/tmp/freightd-pg-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  std::filesystem::create_directories(folder_ / "socket");
  if (const auto owner = UnprivilegedOwner()) ChownTree(folder_, *owner);
  const auto log = folder_ / "server.log";

  const pid_t initdb = Spawn({(bin_dir / "initdb").string(), "-D", (folder_ / "data").string(), "-U", kUser,
                              "--auth=trust", "--encoding=UTF8", "--no-locale", "--no-sync"},
                             folder_, log);
  int status = 0;
  waitpid(initdb, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("initdb failed:\n" + ReadAll(log));

  // The free port found here may be taken by another process (a service under test binding port
  // 0) before the server binds it; then the server ends and is started again on another port.
  // Readiness is asked through the cluster's own socket folder, never through the TCP port, so
  // that whatever else listens on that port is never taken for this server.
  const auto ping = [&] {
    const std::string address = "host=" + (folder_ / "socket").string() + " port=" + std::to_string(port_) +
                                " user=" + kUser + " dbname=postgres connect_timeout=5";
    return PQping(address.c_str()) == PQPING_OK;
  };
  for (int attempt = 0; attempt < 5 && server_ < 0; ++attempt) {
    port_ = FreeLoopbackPort();
    server_ = Spawn(
        {(bin_dir / "postgres").string(), "-D", (folder_ / "data").string(), "-p", std::to_string(port_),
         "-k", (folder_ / "socket").string(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off"},
        folder_, log);
    const bool settled = WaitFor(
        [&] {
          int exit_status = 0;
          if (waitpid(server_, &exit_status, WNOHANG) == server_) {
            server_ = -1;
            return true;  // ended: tried again on another port
          }
          return ping();
        },
        std::chrono::seconds(60));
    if (!settled) break;
  }
  if (server_ < 0 || !ping()) {
    const std::string text = ReadAll(log);
    Shutdown();
    throw std::runtime_error("postgres did not start:\n" + text);
  }
}

PostgresCluster::~PostgresCluster() {
  Shutdown();
}

void PostgresCluster::Shutdown() {
  if (server_ > 0) {
    kill(server_, SIGINT);  // fast shutdown
    int status = 0;
    waitpid(server_, &status, 0);
    server_ = -1;
  }
  std::error_code error;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  folder_.clear();
}

std::string PostgresCluster::Uri(const std::string& database) const {
  return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresCluster::CreateDatabase() {
  const std::string name = "store" + std::to_string(++databases_);
  PGconn* conn = PQconnectdb(Uri("postgres").c_str());
  PGresult* result = PQexec(conn, ("CREATE DATABASE " + name).c_str());
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  const std::string error = PQerrorMessage(conn);
  PQclear(result);
  PQfinish(conn);
  if (!ok) throw std::runtime_error("CREATE DATABASE failed: " + error);
  return Uri(name);
}

PostgresCluster* PostgresCluster::Shared() {
  static const std::unique_ptr<PostgresCluster> cluster = [] {
    const auto bin_dir = FindBinaries();
    return bin_dir ? std::make_unique<PostgresCluster>(*bin_dir) : nullptr;
  }();
  return cluster.get();
}

}  // namespace testsupport

#include "platform/named_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "platform/folders.h"

namespace platform {
namespace {

std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

void Report(std::error_code* error, std::error_code ec) {
  if (error != nullptr) *error = ec;
}

int FlockRetrying(int fd, int operation) {
  int rc;
  do rc = flock(fd, operation);
  while (rc != 0 && errno == EINTR);
  return rc;
}

// True when another open file description holds the lock: an exclusive lock cannot be had.
// The brief exclusive lock of the test is released at once.
bool HeldByOthers(int fd) {
  if (FlockRetrying(fd, LOCK_EX | LOCK_NB) == 0) {
    FlockRetrying(fd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

// The inode number in a line of the kernel's lock table ("... fe:00:10954468 0 EOF": device
// numbers, then the inode). Only the inode is compared: on stacked file systems the device that
// stat reports need not be the one the lock table names.
bool SameInode(const std::string& table_id, ino_t inode) {
  const size_t colon = table_id.rfind(':');
  return colon != std::string::npos && table_id.substr(colon + 1) == std::to_string(inode);
}

}  // namespace

std::filesystem::path NamedLock::FileFor(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return {};
  }
  auto folder = RuntimeFolder();
  if (folder.empty()) return {};
  return folder / (std::string(name) + ".lock");
}

std::optional<NamedLock> NamedLock::OpenExisting(std::string_view name, std::error_code* error) {
  Report(error, {});
  const auto file = FileFor(name);
  if (file.empty()) {
    Report(error, std::make_error_code(std::errc::invalid_argument));
    return std::nullopt;
  }
  int fd = open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno != ENOENT) Report(error, LastError());
    return std::nullopt;
  }
  NamedLock lock(fd);
  if (!HeldByOthers(fd)) return std::nullopt;  // a file left behind by a process that has ended
  // Shared holders never block each other; this only waits out another process's brief test.
  if (FlockRetrying(fd, LOCK_SH) != 0) {
    Report(error, LastError());
    return std::nullopt;
  }
  return lock;
}

std::optional<NamedLock> NamedLock::Create(std::string_view name, std::error_code* error) {
  Report(error, {});
  const auto file = FileFor(name);
  if (file.empty()) {
    Report(error, std::make_error_code(std::errc::invalid_argument));
    return std::nullopt;
  }
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Report(error, LastError());
    return std::nullopt;
  }
  NamedLock lock(fd);
  if (FlockRetrying(fd, LOCK_SH) != 0) {
    Report(error, LastError());
    return std::nullopt;
  }
  return lock;
}

bool NamedLock::IsHeld(std::string_view name) {
  const auto file = FileFor(name);
  if (file.empty()) return false;
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = HeldByOthers(fd);
  close(fd);
  return held;
}

bool NamedLock::IsHeldBy(std::string_view name, int process_id) {
  const auto file = FileFor(name);
  struct stat info {};
  if (process_id <= 0 || file.empty() || stat(file.c_str(), &info) != 0) return false;
  std::ifstream table("/proc/locks");
  if (!table) return IsHeld(name);
  // A held lock: "1: FLOCK  ADVISORY  READ 4321 fe:00:10954468 0 EOF"; a waiting one has "->"
  // after the number.
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string number, kind, advisory, access, holder, id;
    if (!(fields >> number >> kind >> advisory >> access >> holder >> id)) continue;
    if (kind == "FLOCK" && holder == std::to_string(process_id) && SameInode(id, info.st_ino)) return true;
  }
  return false;
}

NamedLock::NamedLock(NamedLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

NamedLock::~NamedLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace platform

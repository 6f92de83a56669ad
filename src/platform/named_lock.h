#pragma once
// A named lock between processes of one user session: a lock file named after the lock in the
// runtime folder, held with flock by every process that created or opened it. The lock "exists"
// exactly while a live process holds it; the kernel drops a holder's share when it ends.
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform {

class NamedLock {
 public:
  // Joins the lock when a live process holds it; nullopt when nobody does (or on an error).
  static std::optional<NamedLock> OpenExisting(std::string_view name, std::error_code* error = nullptr);
  // Creates the lock, or joins it when it exists, and holds it.
  static std::optional<NamedLock> Create(std::string_view name, std::error_code* error = nullptr);
  // True when a live process holds the lock. Takes nothing.
  static bool IsHeld(std::string_view name);
  // True when the process with that id is one of the lock's holders, as the kernel's table of
  // file locks names them. Where that table cannot be read, any live holder counts.
  static bool IsHeldBy(std::string_view name, int process_id);
  // The lock file of a name; empty for a name that cannot be a file name or without a runtime folder.
  static std::filesystem::path FileFor(std::string_view name);

  NamedLock(NamedLock&& other) noexcept;
  NamedLock& operator=(NamedLock&& other) noexcept;
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  ~NamedLock();

  // The lock file's descriptor, held while this object lives; closing it lets go of the lock
  // (only a crash handler does, just before the process ends).
  int Descriptor() const { return fd_; }

 private:
  explicit NamedLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform

/*
 * Finds, creates, opens and removes per-session POSIX shared-memory records, and owns their
 * mappings. SessionObjectName adds the user id and a hash of the runtime folder path, so the same
 * name gives the same object name within one session. OpenExisting maps read-only and requires at
 * least size bytes. Create opens or creates the object, grows it if it is short, and maps it
 * read-write. The descriptor is closed once mapping has been tried; the SharedRecord then holds
 * the mapping until it is destroyed or assigned over.
 */
#include "platform/shared_record.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

// Each byte is XORed into the hash, then the hash is multiplied, wrapping modulo 2^64, so equal
// paths always give equal hashes.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::optional<std::pair<void*, size_t>> Map(int fd, size_t size, int protection, std::error_code* error) {
  void* address = mmap(nullptr, size, protection, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    Report(error, LastError());
    return std::nullopt;
  }
  return std::make_pair(address, size);
}

}  // namespace

std::string SessionObjectName(std::string_view name) {
  char hash[17];
  // %016llx pads to exactly 16 hex digits, which with the terminator fills the 17-byte buffer;
  // e.g. name "lock" for uid 1000 gives "/lock.1000." plus those 16 digits.
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(Fnv1a(RuntimeFolder().string())));
  return "/" + std::string(name) + "." + std::to_string(getuid()) + "." + hash;
}

std::optional<SharedRecord> SharedRecord::OpenExisting(std::string_view name, size_t size,
                                                       std::error_code* error) {
  Report(error, {});
  int fd = shm_open(SessionObjectName(name).c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    // A missing object is the ordinary no-record case, so error keeps the cleared value set above;
    // only other failures are reported.
    if (errno != ENOENT) Report(error, LastError());
    return std::nullopt;
  }
  struct stat info {};
  std::optional<std::pair<void*, size_t>> mapping;
  if (fstat(fd, &info) != 0) {
    Report(error, LastError());
  } else if (static_cast<size_t>(info.st_size) < size) {
    // Mapping past the end would fault on access.
    Report(error, std::make_error_code(std::errc::invalid_argument));
  } else {
    mapping = Map(fd, size, PROT_READ, error);
  }
  close(fd);
  if (!mapping) return std::nullopt;
  return SharedRecord(mapping->first, mapping->second, false);
}

std::optional<SharedRecord> SharedRecord::Create(std::string_view name, size_t size, std::error_code* error) {
  Report(error, {});
  int fd = shm_open(SessionObjectName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    Report(error, LastError());
    return std::nullopt;
  }
  struct stat info {};
  std::optional<std::pair<void*, size_t>> mapping;
  if (fstat(fd, &info) != 0) {
    Report(error, LastError());
  } else if (static_cast<size_t>(info.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
    Report(error, LastError());
  } else {
    mapping = Map(fd, size, PROT_READ | PROT_WRITE, error);
  }
  close(fd);
  if (!mapping) return std::nullopt;
  return SharedRecord(mapping->first, mapping->second, true);
}

std::error_code SharedRecord::Remove(std::string_view name) {
  return shm_unlink(SessionObjectName(name).c_str()) == 0 ? std::error_code() : LastError();
}

SharedRecord::SharedRecord(SharedRecord&& other) noexcept
    : address_(std::exchange(other.address_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      writable_(other.writable_) {}

SharedRecord& SharedRecord::operator=(SharedRecord&& other) noexcept {
  if (this != &other) {
    // The current mapping is released before taking the other's, so assigning over a live record
    // does not leave its pages mapped.
    if (address_ != nullptr) munmap(address_, size_);
    address_ = std::exchange(other.address_, nullptr);
    size_ = std::exchange(other.size_, 0);
    writable_ = other.writable_;
  }
  return *this;
}

SharedRecord::~SharedRecord() {
  if (address_ != nullptr) munmap(address_, size_);
}

}  // namespace platform

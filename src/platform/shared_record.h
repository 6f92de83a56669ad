#pragma once
// A small named block of shared memory (POSIX shm_open), mapped read-write while the object lives.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The shared-memory object name of a named object of this user session: POSIX names are
// machine-wide, so the name is qualified with the user id and the session's runtime folder.
std::string SessionObjectName(std::string_view name);

class SharedRecord {
 public:
  // Maps an existing record of at least size bytes for reading; nullopt when there is none (error left
  // clear) or it cannot be mapped (error set).
  static std::optional<SharedRecord> OpenExisting(std::string_view name, size_t size,
                                                  std::error_code* error = nullptr);
  // Creates the record (zero-filled) or opens the existing one, size bytes, read-write for this user.
  static std::optional<SharedRecord> Create(std::string_view name, size_t size,
                                            std::error_code* error = nullptr);
  // Removes the name; processes that have it mapped keep their mapping.
  static std::error_code Remove(std::string_view name);

  const uint8_t* bytes() const { return static_cast<const uint8_t*>(address_); }
  // The bytes for writing; nullptr for a record opened for reading.
  uint8_t* writable_bytes() { return writable_ ? static_cast<uint8_t*>(address_) : nullptr; }
  size_t size() const { return size_; }

  SharedRecord(SharedRecord&& other) noexcept;
  SharedRecord& operator=(SharedRecord&& other) noexcept;
  SharedRecord(const SharedRecord&) = delete;
  SharedRecord& operator=(const SharedRecord&) = delete;
  ~SharedRecord();

 private:
  SharedRecord(void* address, size_t size, bool writable)
      : address_(address), size_(size), writable_(writable) {}
  void* address_ = nullptr;
  size_t size_ = 0;
  bool writable_ = false;
};

}  // namespace platform

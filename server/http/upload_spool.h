#pragma once
// A private file without a name in a folder, for bytes that arrive faster than they may stay in
// memory: readable by the owner only, and gone with its descriptor however the upload ends.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace freightd {

class UploadSpool {
 public:
  UploadSpool() = default;
  ~UploadSpool();
  UploadSpool(const UploadSpool&) = delete;
  UploadSpool& operator=(const UploadSpool&) = delete;

  // Opens the file in `folder`; false when it cannot be made.
  bool Open(const std::filesystem::path& folder);
  bool IsOpen() const { return fd_ >= 0; }
  // Adds the bytes at the end; false when the file takes fewer (a full disk).
  bool Append(const char* data, size_t size);
  int fd() const { return fd_; }
  int64_t size() const { return size_; }

 private:
  int fd_ = -1;
  int64_t size_ = 0;
};

}  // namespace freightd

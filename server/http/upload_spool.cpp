#include "http/upload_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace freightd {

UploadSpool::~UploadSpool() {
  if (fd_ >= 0) ::close(fd_);
}

bool UploadSpool::Open(const std::filesystem::path& folder) {
  // An unnamed file where the file system has them; else a named one, unlinked at once.
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return true;
  std::string name = (folder / ".upload-XXXXXX").string();
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd_ < 0) return false;
  ::unlink(name.c_str());
  return true;
}

bool UploadSpool::Append(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    size_ += n;
  }
  return true;
}

}  // namespace freightd
